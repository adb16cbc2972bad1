#!/usr/bin/python3
"""The real game under random real X input: presses, drags, clicks and double clicks with
every button, on the title, the play field and the game-over window, for as long as asked.

    real_game.py --tarvik PATH --xclose PATH --assets DIR --seconds N [--seed S] [--sim PATH]

Meant for a sanitizer build: the game runs with its sanitizer reports going to a file of
their own, and any report fails the soak. The player never closes a window while the soak
plays; a game that reaches its game-over window is closed there, as a player would end it,
and the next game starts. The game's resident memory is sampled all through and reported,
first and last, per game. Every game is recorded (the game keeps its last run's recording in
its data folder), and the driver (--sim, by default the tarvik-sim beside the game) plays the
recording again after the game: it must reach the recording's end line, field by field.

Exit 0: no report, no crash, memory flat, every replay exact; 1: a failure (said on stdout); 77: a
tool is missing.
"""
import argparse
import glob
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from e2e import SKIP, Failure, Game, Xvfb, check, find_window, replay_in_driver, start_play, wait_window  # noqa: E402

FIELD = (1280, 768)
PLANE_ROWS = (480, 730)  # where the player's plane flies: clicks there drop bombs
# Memory may grow while the game warms up (fonts, picture banks, the sound device); after
# that a game that holds more than this much over its warm size is leaking.
WARM_SECONDS = 20
GROWTH_LIMIT_KB = 24 * 1024


def rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


class Player:
    """Random input through xdotool, a short chain of actions per call."""

    def __init__(self, display, rng):
        self.env = dict(os.environ, DISPLAY=display)
        self.rng = rng
        self.actions = 0

    def point(self, size, plane_bias):
        w, h = size
        if plane_bias and self.rng.random() < 0.5:
            return self.rng.randrange(w), self.rng.randrange(PLANE_ROWS[0], min(PLANE_ROWS[1], h))
        return self.rng.randrange(w), self.rng.randrange(h)

    def act(self, wid, size, plane_bias=False):
        rng = self.rng
        button = rng.choices(["1", "3", "2"], weights=[6, 5, 1])[0]  # X: 2 is the middle button
        px, py = self.point(size, plane_bias)
        cmd = ["xdotool", "mousemove", "--window", wid, str(px), str(py)]
        kind = rng.choices(["click", "double", "press", "drag", "move"], weights=[5, 2, 3, 3, 2])[0]
        if kind == "click":
            cmd += ["click", button]
        elif kind == "double":
            cmd += ["click", "--repeat", "2", "--delay", str(rng.randrange(30, 200)), button]
        elif kind == "press":
            cmd += ["mousedown", button, "sleep", f"{rng.uniform(0.02, 0.6):.2f}", "mouseup", button]
        elif kind == "drag":
            cmd += ["mousedown", button]
            for _ in range(rng.randrange(2, 8)):
                qx, qy = self.point(size, plane_bias)
                cmd += ["mousemove", "--window", wid, str(qx), str(qy), "sleep", f"{rng.uniform(0.01, 0.15):.2f}"]
            cmd += ["mouseup", button]
        subprocess.run(cmd, env=self.env, capture_output=True, timeout=20)
        self.actions += 1
        time.sleep(rng.uniform(0.0, 0.25))


def sanitizer_reports(log_dir):
    """What the sanitizers reported. A log that holds only the leak checker's list of the
    suppressions it used (libdbus's own leak, see tests/e2e/lsan.supp) reports nothing."""
    text = ""
    for path in sorted(glob.glob(os.path.join(log_dir, "report*"))):
        with open(path, errors="replace") as f:
            log = f.read()
        if re.search(r"ERROR: \w+Sanitizer|runtime error:|SUMMARY: \w+Sanitizer", log):
            text += log
    return text


def one_game(args, work, xs, player, until, samples):
    """Plays one game from the title until it ends or time runs out; returns (actions, game over)."""
    reports = os.path.join(work, "reports")
    os.makedirs(reports, exist_ok=True)
    env = {
        # Reports to files of their own; a small quarantine keeps ASan's memory from
        # looking like a leak.
        "ASAN_OPTIONS": f"log_path={reports}/report:detect_leaks=1:quarantine_size_mb=16:abort_on_error=0",
        "UBSAN_OPTIONS": f"log_path={reports}/report:print_stacktrace=1:halt_on_error=1",
        # A leak the suppressions name is no report: its summary is not written either.
        "LSAN_OPTIONS": "print_suppressions=0:suppressions=" + os.path.join(args.here, "..", "tests", "e2e",
                                                                           "lsan.supp"),
    }
    game = Game(args.tarvik, work, xs.display, env)
    started = time.monotonic()
    try:
        title, tw, th = wait_window(xs.display, "TARVIK", game, timeout=30)
        # A little random input on the title first; the soak never closes it.
        for _ in range(player.rng.randrange(0, 4)):
            player.act(title, (tw, th))
        start_play(xs.display, game)  # unless the random input has pressed it already
        field, fw, fh = wait_window(xs.display, "Form1", game, timeout=30)
        over = False
        last_sample = 0.0
        while time.monotonic() < until:
            check(game.proc.poll() is None, f"the game ended by itself ({game.proc.returncode}): {game.errors()}")
            now = time.monotonic()
            if now - last_sample >= 2.0:
                kb = rss_kb(game.proc.pid)
                if kb:
                    samples.append((now - started, kb))
                last_sample = now
            if find_window(xs.display, "Form1") is None:
                found = find_window(xs.display, "TARVIK")
                if found:  # the game-over window: some input there, then the player closes it
                    for _ in range(player.rng.randrange(1, 5)):
                        player.act(found[0], (found[1], found[2]))
                    over = True
                    subprocess.run([args.xclose, found[0]], env=player.env, capture_output=True, timeout=20)
                    break
                time.sleep(0.05)
                continue
            player.act(field, (fw, fh), plane_bias=True)
        if not over:
            # Time is up mid-game: end it as a session's end would (the score is kept).
            game.proc.terminate()
        rc = game.wait(60.0)
        check(rc is not None, "the game did not end within 60 s of being closed")
        report = sanitizer_reports(reports)
        check(not report, "sanitizer report:\n" + report[:6000])
        check(rc == 0, f"exit status {rc}: {game.errors()[-3000:]}")
        # The game's own recording of this run, played again in the driver.
        end, differences = replay_in_driver(args.sim, args.assets, game.last_run)
        check(end["ended"], "the recording's end line does not say the run ended")
        check(not differences, f"the driver's replay of {game.last_run} differs from its end line:\n  " +
              "\n  ".join(differences[:20]))
        return over, os.path.getsize(game.last_run), end["t"]
    finally:
        game.stop()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tarvik", required=True)
    p.add_argument("--xclose", required=True)
    p.add_argument("--assets", required=True)
    p.add_argument("--seconds", type=float, default=120)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--sim", help="the headless driver (default: tarvik-sim beside the game)")
    args = p.parse_args()
    args.sim = args.sim or os.path.join(os.path.dirname(os.path.abspath(args.tarvik)), "tarvik-sim")
    args.here = os.path.dirname(os.path.abspath(__file__))
    missing = [t for t in ("Xvfb", "xdotool", "xwininfo") if shutil.which(t) is None]
    if missing:
        print("skipped: missing " + ", ".join(missing))
        return SKIP
    rng = random.Random(args.seed)
    until = time.monotonic() + args.seconds
    games = 0
    worst = 0
    measured = 0  # games whose memory was measured after warm-up
    player = None
    try:
        with Xvfb() as xs:
            player = Player(xs.display, rng)
            while time.monotonic() < until:
                with tempfile.TemporaryDirectory(prefix="tarvik-soak-") as work:
                    samples = []
                    over, size, game_ms = one_game(args, work, xs, player, until, samples)
                    games += 1
                    # Growth counts only from the game's warm size on: a game too short to have
                    # warmed up (the last one, cut short by the end of the soak, on a slow machine)
                    # tells nothing of it.
                    warm = [kb for t, kb in samples if t >= WARM_SECONDS]
                    growth = warm[-1] - warm[0] if len(warm) >= 2 else None
                    if samples:
                        print(f"game {games}: {len(samples)} samples, RSS first {samples[0][1] / 1024:.1f} MB, "
                              + (f"warm {warm[0] / 1024:.1f} MB, " if warm else "not warmed up, ")
                              + f"last {samples[-1][1] / 1024:.1f} MB, "
                              f"peak {max(kb for _, kb in samples) / 1024:.1f} MB"
                              f"{', game over' if over else ', stopped at the end of the soak'}; "
                              f"recording {size / 1024:.1f} kB for {game_ms / 1000:.0f} s, replayed exactly",
                              flush=True)
                    if growth is not None:
                        measured += 1
                        worst = max(worst, growth)
                        check(growth <= GROWTH_LIMIT_KB,
                              f"memory grew by {growth / 1024:.1f} MB after warming up in game {games}")
        check(measured, f"none of the {games} games lasted {WARM_SECONDS} s: no memory measured after warm-up")
    except Failure as e:
        print(f"FAILED after {games} games, {player.actions if player else 0} actions: {e}")
        return 1
    print(f"ok: {games} games, {player.actions} random actions in {args.seconds:.0f} s, no sanitizer report, "
          f"largest growth after warm-up {worst / 1024:.1f} MB, every game's recording replayed exactly")
    return 0


if __name__ == "__main__":
    sys.exit(main())
