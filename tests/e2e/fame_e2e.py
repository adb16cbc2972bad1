#!/usr/bin/python3
"""End-to-end tests of the hall of fame with the real game under Xvfb: one table of rows, each a
case of its own.

    fame_e2e.py ROW --tarvik PATH --xclose PATH --assets DIR
    fame_e2e.py --list                      the rows, one a line (CTest makes a test of each)

Exit 0: passed; 77: skipped (a tool missing); anything else: failed.
"""
import json
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import (HUD_BLUE, PATIENCE, Failure, Game, Xvfb, check, close, ended,  # noqa: E402
                 replay_in_driver, start_play, viewable, wait_for, wait_points, wait_shot, wait_window,
                 x)

TOOLS = ("Xvfb", "xdotool", "xwininfo", "import")
SEA = (10, 700)  # the open sea at the foot of the play field

# Where the game-over window draws the hall of fame (client pixels of the 1031 x 726 window).
NEW_BEST_BAND = (0, 374, 1031, 432)
HEADING = (0, 432, 1031, 470)


def row_box(rank):
    """The box of the mark behind the row of `rank`: two columns of five."""
    column, row = divmod(rank - 1, 5)
    left = (56, 548)[column] - 12
    top = 472 + 30 * row - 2
    return left, top, left + 440, top + 28


def pixels(shot, box, test):
    w, _, px = shot
    x0, y0, x1, y1 = box
    n = 0
    for yy in range(y0, y1):
        row = px[(yy * w + x0) * 3:(yy * w + x1) * 3]
        n += sum(1 for i in range(0, len(row), 3) if test(row[i], row[i + 1], row[i + 2]))
    return n


def light(shot, box):
    return pixels(shot, box, lambda r, g, b: r > 200 and g > 200 and b > 200)


def red(shot, box):
    return pixels(shot, box, lambda r, g, b: r > 150 and g < 60 and b < 60)


def marked_rank(shot):
    """The rank whose row lies on the mark's light band; None when no row does."""
    counts = {rank: light(shot, row_box(rank)) for rank in range(1, 11)}
    best = max(counts, key=counts.get)
    check(all(n < 500 for rank, n in counts.items() if rank != best), f"more than one row marked: {counts}")
    return best if counts[best] > 4000 else None


def game_over(display, game):
    """The game-over window's id once it is up with the hall of fame drawn, and its picture."""
    wid = e2e.game_over_window(display, game)
    shot = wait_shot(display, wid, lambda s: pixels(s, HEADING, lambda r, g, b: (r, g, b) == HUD_BLUE) > 200,
                     "no hall of fame on the game-over window")
    if os.environ.get("TARVIK_FAME_SHOT"):
        x(display, "import", "-silent", "-window", wid, os.environ["TARVIK_FAME_SHOT"])
    return wid, shot


def play_again(display, over):
    """Enter on the game-over window; on a busy machine a key that comes as the window is mapped
    can be lost, so while the window is still up it is pressed again, a little later each time."""
    wait = 2.0
    deadline = time.monotonic() + PATIENCE
    while True:
        x(display, "xdotool", "key", "--window", over, "Return", check_rc=False)
        if wait_for(lambda: not viewable(display, over), timeout=wait):
            return
        check(time.monotonic() < deadline, f"the game-over window stayed up after Enter for {PATIENCE:.0f} s")
        wait *= 2


def sim_of(args):
    return os.path.join(os.path.dirname(os.path.abspath(args.tarvik)), "tarvik-sim")


def read(path):
    with open(path) as f:
        return f.read()


def table(game):
    """The entries of the game's hall of fame, best first: (score, recording) each."""
    path = os.path.join(game.data, "tarvik", "halloffame.txt")
    if not os.path.exists(path):
        return []
    entries = []
    for line in read(path).splitlines():
        if line.strip() and not line.startswith("#"):
            score, when, recording = line.split()
            check(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", when), f"entry's time {when!r}")
            entries.append((int(score), recording))
    return entries


def end_score(recording):
    last = read(recording).splitlines()[-1]
    check(last.startswith("# end {"), f"{recording} has no end line: {last!r}")
    return json.loads(last[len("# end "):])["vars"]["Score"]


def tarvik(args, game, *argv):
    """The program run with `argv` in the game's folders, no display: (status, stdout, stderr)."""
    env = {k: v for k, v in game.env.items() if k != "DISPLAY"}
    r = subprocess.run([args.tarvik, *argv], env=env, capture_output=True, text=True, timeout=PATIENCE)
    return r.returncode, r.stdout, r.stderr


def folder(game):
    """Every file of the game's data folder with its contents."""
    top = os.path.join(game.data, "tarvik")
    return {name: read(os.path.join(top, name)) for name in sorted(os.listdir(top))}


# ---------------------------------------------------------------- rows

def three_games(args, work):
    """Three games in one run, each played again by Enter on the game-over window: each game-over
    window shows the hall of fame with that game's row marked where the table put it, and
    "NEW BEST!" exactly when the game beat the best score of the games before; the table then holds
    the three games, best first, each with its own recording, which plays again in the driver to
    its end line; --scores lists them."""
    shots, recordings = [], []
    with Xvfb() as xs:
        game = Game(args.tarvik, work, xs.display)
        try:
            for n in (1, 2, 3):
                start_play(xs.display, game)
                over, shot = game_over(xs.display, game)
                shots.append(shot)
                if n < 3:
                    play_again(xs.display, over)
                    check(wait_for(lambda: len(table(game)) == n, timeout=PATIENCE),
                          f"game {n} is not in the table after its game over: {table(game)}")
                    # The last run's recording is this game's until the next one ends.
                    recordings.append(read(game.last_run))
                    wait_window(xs.display, "TARVIK", game)
                else:
                    close(args, xs.display, over)
                    rc = ended(game, "the third game-over window was closed")
                    errors = game.errors()
                    check(rc == 0, f"exit status {rc}: {errors}")
                    recordings.append(read(game.last_run))
        finally:
            game.stop()
    check(errors == "", f"the run said: {errors}")

    entries = table(game)
    check(len(entries) == 3, f"the table holds {entries}, not three games")
    top = os.path.join(game.data, "tarvik")
    by_text = {read(os.path.join(top, rec)): (score, rec) for score, rec in entries}
    scores = []
    for n, text in enumerate(recordings, 1):
        check(text in by_text, f"game {n}'s recording is not kept in the table")
        score, rec = by_text[text]
        check(end_score(os.path.join(top, rec)) == score, f"game {n}: the table's score is not its recording's")
        # Its place among the games before it (an equal score goes below), and whether it was new best.
        place = 1 + sum(1 for s in scores if s >= score)
        new_best = score > max(scores, default=0)
        marked = marked_rank(shots[n - 1])
        check(marked == place, f"game {n} ({score} after {scores}) marked at {marked}, not {place}")
        said = red(shots[n - 1], NEW_BEST_BAND)
        check((said > 300) == new_best, f"game {n} ({score} after {scores}): NEW BEST! is {said} red pixels")
        scores.append(score)
        _, differences = replay_in_driver(sim_of(args), args.assets, os.path.join(top, rec))
        check(not differences, f"game {n}'s recording does not play again to its end line: {differences[:5]}")
    check([s for s, _ in entries] == sorted(scores, reverse=True), f"the table {entries} is not best first")
    check(sorted(os.listdir(top)) == sorted(["tarvik.ini", "last-run.script", "best-run.script", "halloffame.txt"] +
                                            [rec for _, rec in entries]), f"the data folder holds {os.listdir(top)}")

    rc, out, err = tarvik(args, game, "--scores")
    check(rc == 0 and err == "", f"--scores: status {rc}, {err!r}")
    lines = out.splitlines()
    check(len(lines) == 3, f"--scores printed {out!r}")
    for rank, (line, (score, _)) in enumerate(zip(lines, entries), 1):
        check(re.fullmatch(rf" ?{rank}\.\s+{score}\s+\d{{4}}-\d\d-\d\d \d\d:\d\d", line), f"--scores line {line!r}")


def scores_and_replays_of_the_table(args, work):
    """--scores says the table is empty before any game, and lists a game once one has ended (the
    play field closed during play ends a game too); --replay 1 plays that game in the windows to
    its end line by itself, and enters nothing: the data folder stays as it was. A game the table
    does not have is refused with a line and status 2, before any window."""
    with Xvfb() as xs:
        game = Game(args.tarvik, os.path.join(work, "a"), xs.display)
        rc, out, err = tarvik(args, game, "--scores")
        check((rc, out, err) == (0, "The hall of fame is empty: no game has ended yet.\n", ""),
              f"--scores with no table: {rc} {out!r} {err!r}")
        try:
            fid = start_play(xs.display, game)
            x(xs.display, "xdotool", "mousemove", "--window", fid, *map(str, SEA), "click", "3")
            wait_points(xs.display, fid, 3)
            close(args, xs.display, fid)
            rc = ended(game, "the play field was closed")
            check(rc == 0, f"exit status {rc}: {game.errors()}")
        finally:
            game.stop()
        entries = table(game)
        check(len(entries) == 1, f"the table after one game: {entries}")
        rc, out, err = tarvik(args, game, "--scores")
        check(rc == 0 and re.fullmatch(rf" 1\.  {entries[0][0]}  \d{{4}}-\d\d-\d\d \d\d:\d\d\n", out),
              f"--scores: {rc} {out!r} {err!r}")

        before = folder(game)
        replay = Game(args.tarvik, os.path.join(work, "a"), xs.display, args=["--replay", "1", "--speed", "4"])
        try:
            wait_window(xs.display, "Form1", replay)
            rc = ended(replay, "the replay's end")
            check(rc == 0, f"the replay did not end by itself with status 0 ({rc}): {replay.errors()}")
        finally:
            replay.stop()
        check(folder(game) == before, "the replay changed the data folder")

        for rank, said in (("2", "it holds 1 game"), ("11", "its games are numbered 1 to 10"),
                           ("0", "its games are numbered 1 to 10")):
            rc, out, err = tarvik(args, game, "--replay", rank)
            check(rc == 2 and out == "" and err == f"tarvik: cannot replay game {rank} of the hall of fame: {said}\n",
                  f"--replay {rank}: {rc} {err!r}")


def damaged_table(args, work):
    """A hall of fame that is no table is left exactly as it is, and costs one line on stderr: a
    game to its game over (which shows the table's heading and says its file cannot be read) and
    its end keep the best score and the last run's recording, enter nothing and end with status 0;
    --scores and --replay 1 say why in a line and fail."""
    damaged = "# TARVIK's hall of fame\n900 2026-12-13T14:02:51Z fame-a.script\nmy notes: best week ever\n"
    data = os.path.join(work, "data", "tarvik")
    os.makedirs(data)
    with open(os.path.join(data, "halloffame.txt"), "w") as f:
        f.write(damaged)
    with open(os.path.join(data, "fame-a.script"), "w") as f:
        f.write("# a recording the table names\n")
    with Xvfb() as xs:
        game = Game(args.tarvik, work, xs.display)
        try:
            start_play(xs.display, game)
            over, shot = game_over(xs.display, game)
            check(marked_rank(shot) is None, "a row is marked in a table that cannot be read")
            close(args, xs.display, over)
            rc = ended(game, "the game-over window was closed")
            errors = game.errors()
            check(rc == 0, f"exit status {rc}: {errors}")
        finally:
            game.stop()
    said = errors.splitlines()
    check(len(said) == 1 and said[0].startswith("tarvik: hall of fame: ") and "halloffame.txt: line 3: " in said[0],
          f"not one line about the damaged table: {said}")
    check(read(os.path.join(data, "halloffame.txt")) == damaged, "the damaged table was changed")
    check(read(os.path.join(data, "fame-a.script")) == "# a recording the table names\n", "its recording was changed")
    check(sorted(os.listdir(data)) == ["best-run.script", "fame-a.script", "halloffame.txt", "last-run.script",
                                       "tarvik.ini"], f"the data folder holds {os.listdir(data)}")
    for argv, status in ((["--scores"], 1), (["--replay", "1"], 2)):
        rc, out, err = tarvik(args, game, *argv)
        check(rc == status and out == "" and len(err.splitlines()) == 1 and "halloffame.txt: line 3: " in err,
              f"{argv}: {rc} {out!r} {err!r}")


ROWS = [three_games, scores_and_replays_of_the_table, damaged_table]


def main():
    return e2e.main({f.__name__: f for f in ROWS}, tools=TOOLS, prefix="tarvik-fame-")


if __name__ == "__main__":
    sys.exit(main())
