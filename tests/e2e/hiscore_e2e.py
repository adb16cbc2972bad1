#!/usr/bin/python3
"""End-to-end tests of the best score on disk with the real game: a file that changes or
vanishes while the game runs, and the game killed outright while it writes.

    hiscore_e2e.py CASE --tarvik PATH --xclose PATH --assets DIR

Cases: file_changes_under_the_game, killed_while_writing.
"""
import os
import random
import re
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import Game, Xvfb, check, click, close, wait_window  # noqa: E402

START = (516, 668)
OTHER = "; the player's own notes\n[window]\nx=10\n"


def hiscore_path(game):
    return game.hiscore_file


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def read(path):
    with open(path) as f:
        return f.read()


def play_a_little(xs, game):
    wid, _, _ = wait_window(xs.display, "TARVIK", game)
    click(xs.display, wid, *START)
    fid, _, _ = wait_window(xs.display, "Form1", game)
    time.sleep(0.3)  # a few points
    return fid


def file_changes_under_the_game(args, work):
    """The file is read at start-up and written at the end: what happened to it meanwhile is
    kept — a file removed is made anew, lines added by someone else stay."""
    with Xvfb() as xs:
        cases = [("removed", None), ("edited", OTHER + "[SECTION]\nKEY= 3\n[after]\ny=2\n")]
        for name, meanwhile in cases:
            game = Game(args.tarvik, os.path.join(work, name), xs.display)
            try:
                path = hiscore_path(game)
                write(path, "[SECTION]\nKEY= 2\n")
                fid = play_a_little(xs, game)
                if meanwhile is None:
                    os.remove(path)
                else:
                    write(path, meanwhile)
                close(args, xs.display, fid)
                check(game.wait(2.0) == 0, f"{name}: no clean exit: {game.errors()}")
                text = read(path)
                m = re.fullmatch(r"(?s)(.*\[SECTION\]\nKEY=) (\d+)\n(.*)", text)
                check(m is not None, f"{name}: the file holds {text!r}")
                check(int(m.group(2)) > 2, f"{name}: the score {m.group(2)} was not stored")
                if meanwhile is not None:
                    check(m.group(1) == OTHER + "[SECTION]\nKEY=" and m.group(3) == "[after]\ny=2\n",
                          f"{name}: the other lines were not kept: {text!r}")
            finally:
                game.stop()


def killed_while_writing(args, work):
    """Closing the play field writes the best score; a SIGKILL at a random moment around that
    write, many times over, always leaves the old file or the new one, whole."""
    rng = random.Random(7)
    old = OTHER + "[SECTION]\nKEY= 0\n"
    outcomes = {"old": 0, "new": 0}
    with Xvfb() as xs:
        for cycle in range(25):
            game = Game(args.tarvik, os.path.join(work, f"c{cycle}"), xs.display)
            try:
                path = hiscore_path(game)
                write(path, old)
                fid = play_a_little(xs, game)
                close(args, xs.display, fid)
                time.sleep(rng.random() * 0.004)
                try:
                    os.kill(game.proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                game.wait(5.0)
                text = read(path)
                if text == old:
                    outcomes["old"] += 1
                else:
                    check(re.fullmatch(re.escape(OTHER) + r"\[SECTION\]\nKEY= [1-9]\d*\n", text) is not None,
                          f"cycle {cycle}: a broken file: {text!r}")
                    outcomes["new"] += 1
                leftovers = [f for f in os.listdir(os.path.dirname(path)) if f != "tarvik.ini"]
                check(len(leftovers) <= 1, f"cycle {cycle}: files left beside it: {leftovers}")
            finally:
                game.stop()
    print(f"after 25 kills: old file {outcomes['old']} times, new file {outcomes['new']} times")


CASES = {f.__name__: f for f in (file_changes_under_the_game, killed_while_writing)}

if __name__ == "__main__":
    sys.exit(e2e.main(CASES))
