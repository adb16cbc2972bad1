#!/usr/bin/python3
"""End-to-end tests of damaged pictures with the real game: it ends with a non-zero exit
status (not a signal) and a line on stderr naming the file; met during play, the best score
is written to tarvik.ini first.

    picture_e2e.py CASE --tarvik PATH --xclose PATH --assets DIR

Cases: title_cut_short, damaged_picture_at_start, damaged_picture_on_a_hit.
Exit 0: passed; 77: a tool is missing (skipped); anything else: failed.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import Game, Xvfb, check, click, close, find_window, wait_window  # noqa: E402

START = (516, 668)  # the middle of 開始 on the title window
PLANE = (613, 650)  # on the plane at its design place: a bomb released there hits the ship


def installed_with(args, work, picture, damage):
    """The game and its assets in a prefix of their own, `damage` done to one picture."""
    exe = e2e.installed_copy(args, work)
    damage(os.path.join(os.path.dirname(os.path.dirname(exe)), "share", "tarvik", "pictures", picture))
    return exe


def flip(at, value):
    def damage(path):
        with open(path, "r+b") as f:
            f.seek(at)
            f.write(bytes([value]))
    return damage


def cut_to_half(path):
    os.truncate(path, os.path.getsize(path) // 2)


def ends_on_the_picture(args, xs, game, picture, timeout, in_play=True):
    """Waits for the game to end, closing the error box if one shows; checks how it ended and,
    in play, that the best score was written. Gives that score."""
    deadline = time.monotonic() + timeout
    rc = None
    while rc is None and time.monotonic() < deadline:
        rc = game.wait(0.1)
        if rc is None:
            box = find_window(xs.display, "TARVIK: error")
            if box:
                close(args, xs.display, box[0])
    check(rc is not None, f"the game still runs {timeout} s after meeting the damaged {picture}")
    err = game.errors()
    check(rc > 0, f"exit status {rc} (a negative status is a signal): {err!r}")
    check("tarvik: picture file " in err and picture in err, f"stderr does not name {picture}: {err!r}")
    if not in_play:
        return None
    check(os.path.isfile(game.hiscore_file), "the best score was not written before the game ended")
    with open(game.hiscore_file) as f:
        stored = f.read()
    check(stored.startswith("[SECTION]\nKEY= "), f"hi-score file holds {stored!r}")
    return int(stored.split("KEY=")[1])


def title_cut_short(args, work):
    """The title art cut to half its length: once shown striped, now refused."""
    exe = installed_with(args, work, "title.gif", cut_to_half)
    with Xvfb() as xs:
        game = Game(exe, work, xs.display)
        try:
            ends_on_the_picture(args, xs, game, "title.gif", 10, in_play=False)
            check("is cut short" in game.errors(), f"stderr: {game.errors()!r}")
        finally:
            game.stop()


def damaged_picture_at_start(args, work):
    """The bomb's picture, loaded at Start, with a byte that crashed the old decoder."""
    exe = installed_with(args, work, "form8.gif", flip(801, 0xFF))
    with Xvfb() as xs:
        game = Game(exe, work, xs.display)
        try:
            wid, _, _ = wait_window(xs.display, "TARVIK", game)
            click(xs.display, wid, *START)
            ends_on_the_picture(args, xs, game, "form8.gif", 10)
        finally:
            game.stop()


def damaged_picture_on_a_hit(args, work):
    """A frame of the burst, loaded after the first hit, with a byte that crashed the old
    decoder: the score of the hit is kept."""
    exe = installed_with(args, work, "form9_1.gif", flip(15196, 0x67))
    with Xvfb() as xs:
        game = Game(exe, work, xs.display)
        try:
            wid, _, _ = wait_window(xs.display, "TARVIK", game)
            click(xs.display, wid, *START)
            fid, _, _ = wait_window(xs.display, "Form1", game)
            click(xs.display, fid, *PLANE)
            best = ends_on_the_picture(args, xs, game, "form9_1.gif", 15)
            check(best >= 500, f"best score {best}: the hit's 500 points were not kept")
        finally:
            game.stop()


CASES = {f.__name__: f for f in (title_cut_short, damaged_picture_at_start, damaged_picture_on_a_hit)}


if __name__ == "__main__":
    sys.exit(e2e.main(CASES))
