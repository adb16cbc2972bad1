#!/usr/bin/python3
"""Peak memory of tarvik-sim on a long run with one dump at its end.

    bench/sim_memory.py [--sim PATH] [--hours H]     (default: build/src/app/tarvik-sim, 20)

The script plays one game for H game-hours: the plane parks where no fighter can reach it
and bombs the ship on every pass, so ships burn and sink one after another; the pointer
wanders meanwhile. The only dump is at the end, so everything the game sends in those hours
waits for it. Prints the peak resident memory GNU time reports, and what the dump held.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SEA_DOWN = "down Form1 10 700"
TICK = 80


def campaign(end_ms):
    """The events of tests/sim/campaign.py's campaign, made tick by tick up to end_ms."""
    events = [(0, f"{SEA_DOWN} 2"), (1530, f"{SEA_DOWN} 1"), (1530, f"{SEA_DOWN} 1"), (1850, f"{SEA_DOWN} 2")]
    top, ready, hits, sinks = 40, 0, 0, set()
    k = 0
    while TICK * (k + 1) <= end_ms:
        k += 1
        top += 10
        if top > 2000:
            top = -150
        if k in sinks:
            top = -250
        if k < 13 or top != 200 or k < ready:
            continue
        release = TICK * k + 20 - 1000
        events.append((release, f"click Form1 {650 if release < 1840 else 1000} 600"))
        hits += 1
        ready = k + 60
        if hits % 8 == 0:
            s = k + 1
            sinks.add(s)
            events += [(TICK * s + 10, f"{SEA_DOWN} 2"), (TICK * (s + 19) + 10, f"{SEA_DOWN} 1"),
                       (TICK * (s + 19) + 10, f"{SEA_DOWN} 1"), (TICK * (s + 23) + 10, f"{SEA_DOWN} 2")]
    return events


def script(hours):
    end = int(hours * 3_600_000)
    events = campaign(end)
    events += [(t, f"move Form1 {300 + (t // 700 * 37) % 700} {300 + (t // 700 * 53) % 300} 0")
               for t in range(1000, end, 700)]
    lines = [f"# {hours} game-hours of play, one dump at the end", "0 click Form11 516 668"]
    lines += [f"{t} {e}" for t, e in sorted(events, key=lambda e: e[0]) if t < end]
    lines.append(f"{end} dump")
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sim", default=os.path.join(HERE, "..", "build", "src", "app", "tarvik-sim"))
    ap.add_argument("--hours", type=float, default=20)
    a = ap.parse_args()
    if not os.access(a.sim, os.X_OK):
        sys.exit(f"sim_memory: {a.sim} is missing; build the project first")
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("sim_memory: GNU time (/usr/bin/time, package time) is missing")
    with tempfile.TemporaryDirectory(prefix="tarvik-bench-") as work:
        path = os.path.join(work, "script.txt")
        text = script(a.hours)
        with open(path, "w") as f:
            f.write(text)
        out_path = os.path.join(work, "out")
        with open(out_path, "wb") as out:
            p = subprocess.run(["/usr/bin/time", "-v", a.sim, "--data-dir", work, path],
                               stdout=out, stderr=subprocess.PIPE, text=True)
        if p.returncode != 0:
            sys.exit(f"sim_memory: tarvik-sim failed ({p.returncode}):\n{p.stderr}")
        fields = dict(line.strip().split(": ", 1) for line in p.stderr.splitlines() if ": " in line)
        peak_mb = int(fields["Maximum resident set size (kbytes)"]) / 1024
        with open(out_path) as f:
            dump = json.loads(f.read().splitlines()[-1])
        v = dump["vars"]
        print(f"tarvik-sim, {a.hours:g} game-hours, one dump at the end ({text.count(chr(10))} script lines): "
              f"peak RSS {peak_mb:.1f} MB  [target < 60]")
        print(f"  wall {fields['Elapsed (wall clock) time (h:mm:ss or m:ss)']}; the dump: "
              f"{os.path.getsize(out_path) / 1e6:.1f} MB, {len(dump['sounds'])} sound commands; "
              f"ships sunk {v['ShipsSunk']}, score {v['Score']}, planes left {v['PlanesLeft']}")


if __name__ == "__main__":
    sys.exit(main())
