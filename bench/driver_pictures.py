#!/usr/bin/python3
"""What checking the pictures costs the headless driver, on a long busy game.

  bench/driver_pictures.py --sim NEW [--old OLD | --old-commit COMMIT] [--also SIM]... [--runs N]
                           [--seed S] [--minutes M] [--instructions] [--keep-script FILE]

The game: soak/soak.py's make_script for a careful player (the first such seed from S on): Start,
dumps on every main tick for stretches and about once a second otherwise, pointer moves, aimed
bombs on the plane placed by planning runs as the soak places them, cut at M minutes (21 by
default). Where a sinking puts the plane back, the player parks it again, so that the game lasts
(the soak's careful player stops parking after the first sinking and soon loses its planes),
until the last three minutes: then the fighters shoot the plane down and the game ends. Planning
runs settle the clicks and the parking. The game bursts bombs, burns and sinks ships, burns the
plane and ends on the game-over window, so that every picture is reached: all 30 are decoded by a
driver that decodes them.

Then each driver plays it RUNS times (15 by default), in turn, each with a fresh data folder;
the figures are the driver's own CPU time (user + system, from wait4) and its wall time, median
and lowest. Every driver must print the same bytes. With --instructions, each driver also plays it
once under valgrind's callgrind, which counts the instructions it runs: the same count on a busy
machine as on an idle one (but for code that picks its instructions by the processor: valgrind
shows none of the SHA or AVX-512 extensions).

OLD is a driver from before the full picture check (7a39720: pictures checked block by block,
never decoded); --old-commit builds one from this repository's history in a cache folder under
$TMPDIR (about two minutes, once).
"""
import argparse
import hashlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "soak"))
import soak  # noqa: E402

TICK = soak.TICK
PARK = [(10, "down Form1 10 700 2"), (19 * TICK + 10, "down Form1 10 700 1"),
        (19 * TICK + 10, "down Form1 10 700 1"), (23 * TICK + 10, "down Form1 10 700 2")]
ASSETS = os.path.join(HERE, "..", "assets")


def careful(game):
    return any(t == game.start + PARK[0][0] and e == PARK[0][1] for t, e in game.events)


def run(sim, script, data_dir, out=subprocess.DEVNULL):
    p = subprocess.Popen([sim, "--assets", ASSETS, "--data-dir", data_dir, script], stdout=out)
    _, status, usage = os.wait4(p.pid, 0)
    if status != 0:
        raise SystemExit(f"{sim} failed on {script} (status {status})")
    return usage


def make_game(sim, seed, minutes, workdir):
    """A careful player's script, its clicks and its parking after each sinking settled."""
    while not careful(soak.make_script(seed)):
        seed += 1
    game = soak.make_script(seed)
    end = game.start + minutes * 60_000
    base = [e for e in game.events if e[0] < end] + [(end, "close Form1")]
    # Aimed clicks only: a click placed where the plane was in an earlier planning run lands on
    # the sea once a parking moves the plane, and steers it into the fighters.
    game.slots = [s for s in game.slots if s[0] < end and s[4]]
    game.where = [None] * len(game.slots)
    script = os.path.join(workdir, "game.txt")
    plan = os.path.join(workdir, "plan.txt")
    ticks = [f"{t} dump" for t in range(game.start + TICK, end, TICK)]
    sinks = []
    for rounds in range(1, 200):
        game.events = base + [(s + dt, e) for s in sinks if s < end - 180_000 for dt, e in PARK]
        text = game.script()
        # The planning run dumps on every main tick as well, to see each sinking when it comes.
        lines = sorted(text.splitlines() + ticks, key=lambda line: int(line.split()[0]))
        with open(plan, "w") as f:
            f.write("\n".join(lines) + "\n")
        data = tempfile.mkdtemp(dir=workdir)
        with open(os.path.join(workdir, "plan.out"), "wb") as out:
            run(sim, plan, data, out)
        shutil.rmtree(data)
        with open(os.path.join(workdir, "plan.out")) as f:
            dumps = [json.loads(line) for line in f]
        settled = game.learn(dumps)
        seen, sunk = [], 0
        for d in dumps:
            if d["vars"]["ShipsSunk"] > sunk:
                sunk = d["vars"]["ShipsSunk"]
                seen.append(d["t"])
        if settled and seen == sinks:
            break
        sinks = seen
    with open(script, "w") as f:
        f.write(game.script())
    last = dumps[-1]
    pictures = {s["Picture"] for d in dumps for s in d["sprites"].values() if s["Picture"]}
    pictures |= {"title"} | ({"game over"} if any(d["windows"]["Form12"] for d in dumps) else set())
    return script, {"seed": seed, "planning runs": rounds, "game minutes": round(last["t"] / 60_000, 1),
                    "ships sunk": last["vars"]["ShipsSunk"], "planes left": last["vars"]["PlanesLeft"],
                    "dumps": text.count(" dump\n"), "script lines": text.count("\n"),
                    "pictures shown": len(pictures)}


def build_old(commit):
    root = os.path.join(tempfile.gettempdir(), f"tarvik-bench-old-{commit}")
    sim = os.path.join(root, "build", "src", "app", "tarvik-sim")
    if os.path.exists(sim):
        return sim
    src = os.path.join(root, "src")
    os.makedirs(src, exist_ok=True)
    archive = subprocess.run(["git", "-C", HERE, "archive", commit], check=True, capture_output=True).stdout
    subprocess.run(["tar", "-x", "-C", src], input=archive, check=True)
    subprocess.run(["cmake", "-S", src, "-B", os.path.join(root, "build"), "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", os.path.join(root, "build"), "-j2", "--target", "tarvik-sim"], check=True,
                   stdout=subprocess.DEVNULL)
    return sim


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sim", required=True, help="the driver to measure")
    ap.add_argument("--old", help="a driver from before the full picture check")
    ap.add_argument("--old-commit", help="build the old driver from this commit (e.g. 7a39720)")
    ap.add_argument("--also", action="append", default=[], help="another driver to measure beside them")
    ap.add_argument("--runs", type=int, default=15)
    ap.add_argument("--seed", type=int, default=13)
    ap.add_argument("--minutes", type=float, default=21)
    ap.add_argument("--instructions", action="store_true", help="count instructions with valgrind too")
    ap.add_argument("--keep-script", help="copy the game's script here")
    a = ap.parse_args()

    old = a.old or (build_old(a.old_commit) if a.old_commit else None)
    sims = ([("old", old)] if old else []) + [(f"also {i + 1}", s) for i, s in enumerate(a.also)] + [("new", a.sim)]
    workdir = tempfile.mkdtemp(prefix="tarvik-bench-pictures-")
    try:
        started = time.perf_counter()
        script, about = make_game(a.sim, a.seed, a.minutes, workdir)
        print(f"game: {', '.join(f'{k} {v}' for k, v in about.items())} "
              f"(made in {time.perf_counter() - started:.0f} s)")
        if a.keep_script:
            shutil.copy(script, a.keep_script)

        digests = {}
        for name, sim in sims:
            data = tempfile.mkdtemp(dir=workdir)
            with open(os.path.join(workdir, "out"), "wb") as out:
                run(sim, script, data, out)
            with open(os.path.join(workdir, "out"), "rb") as f:
                digests[name] = hashlib.sha256(f.read()).hexdigest()
            shutil.rmtree(data)
        if len(set(digests.values())) != 1:
            raise SystemExit(f"the drivers print different dumps: {digests}")
        print(f"output: byte-identical from every driver ({len(sims)})")

        cpu = {name: [] for name, _ in sims}
        wall = {name: [] for name, _ in sims}
        for _ in range(a.runs):
            for name, sim in sims:
                data = tempfile.mkdtemp(dir=workdir)
                t = time.perf_counter()
                usage = run(sim, script, data)
                wall[name].append((time.perf_counter() - t) * 1000)
                cpu[name].append((usage.ru_utime + usage.ru_stime) * 1000)
                shutil.rmtree(data)
        for name, sim in sims:
            print(f"{name:7} CPU median {statistics.median(cpu[name]):6.1f} ms (lowest {min(cpu[name]):6.1f}), "
                  f"wall median {statistics.median(wall[name]):6.1f} ms (lowest {min(wall[name]):6.1f})  {sim}")
        if old:
            ratio = statistics.median(cpu["new"]) / statistics.median(cpu["old"])
            print(f"new / old, CPU medians: {ratio:.2f}  [target <= 1.10]")
        if a.instructions:
            counts = {}
            for name, sim in sims:
                data = tempfile.mkdtemp(dir=workdir)
                p = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", sim, "--assets",
                                    ASSETS, "--data-dir", data, script], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, text=True, check=True)
                counts[name] = int(p.stderr.split("Collected :")[1].split()[0])
                shutil.rmtree(data)
                print(f"{name:7} instructions {counts[name] / 1e6:8.1f} M  {sim}")
            if old:
                print(f"new / old, instructions: {counts['new'] / counts['old']:.3f}  [target <= 1.10]")
        print(f"load average while measuring: {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
