#!/usr/bin/python3
"""How large the recording of a long game grows, measured on a busy player: the real game
under an Xvfb of its own, driven by real X input at the rate of a fast mouse.

    bench/recording_size.py --tarvik PATH --assets DIR [--seconds N] [--minutes M]

The busy player never lets go of the mouse: it steers the plane to the right edge, then the
pointer moves all the time (a motion event every 4 ms or so) where the plane stands there, so
that moves reach the rules; it holds the right button for half a second, lets go for half a
second, and clicks on the plane twice a second. The pointer moves the rules get are merged to
one every 50 ms at most (src/toolkit/sdl/move_gate.h). The plane does not stay there for good
(a crash puts it back), so two figures are given, each over M minutes (20 by default), the
seven-digit times of a long game allowed for: the run's own rate over the time the play field
was up, and the rate of its busiest two seconds, kept up for all that time (the worst case).
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from e2e import Game, Xvfb, click, find_window, wait_window  # noqa: E402

START = (516, 668)


def busy_chain(origin, seconds, rng):
    """One xdotool command line: `seconds` of busy input over the plane parked at the right edge
    (1040..1280 x 480..730); `origin` is the play field's place on the screen."""
    ox, oy = origin
    cmd = ["xdotool"]
    steps = 110  # in half a second, with xdotool's own time
    for half in range(int(seconds * 2)):
        held = half % 2 == 0
        if held:
            cmd += ["mousedown", "3"]
        for step in range(steps):
            cmd += ["mousemove", str(ox + rng.randrange(1045, 1275)), str(oy + rng.randrange(485, 725)), "sleep",
                    "0.003"]
            if not held and step in (steps // 4, 3 * steps // 4):
                cmd += ["click", "1"]
        if held:
            cmd += ["mouseup", "3"]
    return cmd


def window_origin(display, wid):
    out = subprocess.run(["xwininfo", "-id", wid], env=dict(os.environ, DISPLAY=display), capture_output=True,
                         text=True).stdout
    info = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
    return int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tarvik", required=True)
    p.add_argument("--assets", required=True)
    p.add_argument("--seconds", type=float, default=20)
    p.add_argument("--minutes", type=float, default=20)
    args = p.parse_args()
    rng = random.Random(5)
    with tempfile.TemporaryDirectory(prefix="tarvik-bench-") as work, Xvfb() as xs:
        game = Game(args.tarvik, work, xs.display)
        try:
            wid, _, _ = wait_window(xs.display, "TARVIK", game)
            click(xs.display, wid, *START)
            fid, _, _ = wait_window(xs.display, "Form1", game)
            env = dict(os.environ, DISPLAY=xs.display)
            click(xs.display, fid, 10, 700, button=3)  # to the right edge: 1040 in under 4 s
            time.sleep(4)
            origin = window_origin(xs.display, fid)
            began = time.monotonic()
            chunk = 2.0
            while time.monotonic() - began < args.seconds and find_window(xs.display, "Form1"):
                subprocess.run(busy_chain(origin, chunk, rng), env=env, capture_output=True, timeout=60)
            for name in ("Form1", "TARVIK"):
                found = find_window(xs.display, name)
                if found:
                    subprocess.run(["xdotool", "key", "--window", found[0], "Escape"], env=env)
            game.proc.terminate()
            game.wait(20)
        finally:
            game.stop()
        with open(game.last_run) as f:
            lines = f.read().splitlines()
    # From the first move over the parked plane to the last input on the play field.
    play = [l for l in lines if l and not l.startswith("#") and " Form1 " in l]
    play = play[next(i for i, l in enumerate(play) if " move " in l and int(l.split()[3]) >= 1045):]
    times = [int(l.split()[0]) for l in play]
    span = (times[-1] - times[0]) / 1000
    size = sum(len(l) + 1 for l in play)
    moves = sum(1 for l in play if " move " in l)
    presses = sum(1 for l in play if " down " in l or " dbldown " in l)
    per_line = size / len(play)
    print(f"busy play for {span:.1f} s: {len(play)} input lines ({moves} moves, {moves / span:.1f}/s; "
          f"{presses} presses, {presses / span:.1f}/s), {size} bytes, {per_line:.1f} bytes a line")
    # The busiest two seconds: the most lines whose times lie within 2000 ms.
    busiest, j = 0, 0
    for i in range(len(times)):
        while times[i] - times[j] >= 2000:
            j += 1
        busiest = max(busiest, i - j + 1)
    # Lines of a long game carry longer times: 7 digits from 1000 s on, up to 2 more than here.
    long_line = per_line + 2
    seconds = args.minutes * 60
    print(f"{args.minutes:.0f} minutes at this run's rate: {len(play) / span * long_line * seconds / 1e6:.2f} MB; "
          f"at its busiest two seconds' ({busiest / 2:.1f} lines/s): {busiest / 2 * long_line * seconds / 1e6:.2f} MB"
          f"  [target < 1 MB]")


if __name__ == "__main__":
    sys.exit(main())
