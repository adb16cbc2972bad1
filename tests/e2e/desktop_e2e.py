#!/usr/bin/python3
"""End-to-end tests of how the real game sits on the desktop. Real X input under Xvfb.

    desktop_e2e.py CASE --tarvik PATH --xclose PATH --assets DIR

Cases: window_class_matches_the_desktop_entry.
Exit 0: passed; 77: a tool is missing (skipped); anything else: failed.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import Game, Xvfb, check, close, wait_window, x  # noqa: E402

DESKTOP_ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging",
                             "io.github.tarvik.Tarvik.desktop")


def wm_class(display, wid):
    """The (instance, class) pair of a window's WM_CLASS property."""
    out = x(display, "xprop", "-id", wid, "WM_CLASS").decode()
    found = re.fullmatch(r'WM_CLASS\(STRING\) = "([^"]*)", "([^"]*)"\s*', out)
    check(found, f"no WM_CLASS on window {wid}: {out.strip()!r}")
    return found.group(1), found.group(2)


def window_class_matches_the_desktop_entry(args, work):
    """A desktop ties the game's windows to its menu entry (icon, name, launch feedback) by
    the entry's StartupWMClass: the title window and the play field carry that class."""
    with open(DESKTOP_ENTRY, encoding="utf-8") as f:
        keys = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    wanted = keys.get("StartupWMClass")
    check(wanted, "the desktop entry has no StartupWMClass")
    with Xvfb() as xs:
        game = Game(args.tarvik, work, xs.display)
        try:
            wid, _, _ = wait_window(xs.display, "TARVIK", game)
            check(wm_class(xs.display, wid)[1] == wanted,
                  f"title window class {wm_class(xs.display, wid)}, desktop entry {wanted!r}")
            fid = e2e.start_play(xs.display, game)
            check(wm_class(xs.display, fid)[1] == wanted,
                  f"play field class {wm_class(xs.display, fid)}, desktop entry {wanted!r}")
            close(args, xs.display, fid)
            check(e2e.ended(game, "the play field was closed") == 0, f"no clean exit: {game.errors()}")
        finally:
            game.stop()


CASES = {f.__name__: f for f in (window_class_matches_the_desktop_entry,)}


if __name__ == "__main__":
    sys.exit(e2e.main(CASES, tools=("Xvfb", "xdotool", "xwininfo", "xprop")))
