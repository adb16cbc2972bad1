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
from e2e import PATIENCE, Game, Xvfb, check, click, close, find_window, viewable, wait_window  # noqa: E402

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


def ends_on_the_picture(args, xs, game, picture, timeout=PATIENCE, in_play=True):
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
            ends_on_the_picture(args, xs, game, "title.gif", in_play=False)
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
            # Start, given again while the title is up and nothing came of it (a press as the
            # title is being mapped can be lost on a busy machine).
            deadline = time.monotonic() + PATIENCE
            while viewable(xs.display, wid) and game.wait(0) is None and time.monotonic() < deadline:
                click(xs.display, wid, *START)
                e2e.wait_for(lambda: game.proc.poll() is not None or find_window(xs.display, "TARVIK: error")
                             or not viewable(xs.display, wid), 3.0)
            ends_on_the_picture(args, xs, game, "form8.gif")
        finally:
            game.stop()


def damaged_picture_on_a_hit(args, work):
    """A frame of the burst, loaded after the first hit, with a byte that crashed the old
    decoder: the score of the hit is kept. A bomb strikes only if the ship is in its way a
    second after the drop: on a busy machine the first drop may come too late for it, so the
    plane drops bombs until one strikes (the ship comes by again after it wraps)."""
    exe = installed_with(args, work, "form9_1.gif", flip(15196, 0x67))
    with Xvfb() as xs:
        game = Game(exe, work, xs.display)
        try:
            began = time.monotonic()  # before Start: no tick before this
            fid = e2e.start_play(xs.display, game)
            deadline = time.monotonic() + 3 * PATIENCE
            while time.monotonic() < deadline:
                click(xs.display, fid, *PLANE)  # nothing while a bomb is on its way or bursting
                if (game.wait(0.2) is not None or find_window(xs.display, "TARVIK: error")
                        or not viewable(xs.display, fid)):
                    break
            # The score is kept as the game meets the picture: by now. A point a main tick cannot
            # make it by itself: it holds a hit's 100 points for each plane left.
            ticks = int(12.5 * (time.monotonic() - began)) + 1
            best = ends_on_the_picture(args, xs, game, "form9_1.gif")
            check(best > ticks, f"best score {best}, no more than {ticks} main ticks make: the hit's points "
                                f"were not kept")
        finally:
            game.stop()


CASES = {f.__name__: f for f in (title_cut_short, damaged_picture_at_start, damaged_picture_on_a_hit)}


if __name__ == "__main__":
    sys.exit(e2e.main(CASES))
