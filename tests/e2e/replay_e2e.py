#!/usr/bin/python3
"""End-to-end tests of recordings and replays with the real game under Xvfb, real X input.

    replay_e2e.py CASE --tarvik PATH --xclose PATH --assets DIR

Cases:
  record_and_replay_in_the_driver  a game played with real input (steering both ways, a bomb,
      a double click, a right-button drag over the ship, then a close) is recorded; the driver
      plays the recording from the same stored best to the end line's state, field by field.
  replay_in_the_windows            --replay plays a recording by itself, the player's mouse
      reaching nothing, and ends with it; Esc or a close ends it sooner; nothing is written.
  keys_and_pause_play_again_exactly  on a desktop, Enter on Start and a pause are recorded as
      the game takes them (a click, and nothing), and the driver plays the run again exactly.
  recording_ends_with_the_run      a terminate, a hang-up or an interrupt during play puts the
      recording in place whole, and it plays again exactly; a kill leaves the part so far.
  replay_refuses_bad_recordings    a missing or damaged recording: one line, status 2, nothing
      written, no window.
The driver is the tarvik-sim beside the game.
"""
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import (PATIENCE, Game, Xvfb, check, click, close, ended, find_window, replay_in_driver,  # noqa: E402
                 wait_for, wait_window)

START = (516, 668)
SEA = (10, 700)
PLANE = (613, 650)  # on the plane at its place at Start (488..738 x 480..730)
STORED = "[SECTION]\nKEY= 7\n"


def x(display, *args):
    return e2e.x(display, *args)


def listing(folder):
    """Every file under `folder` with its contents: what a run must leave as it was."""
    out = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                out[os.path.relpath(path, folder)] = f.read()
    return out


def start(display, game):
    """Presses Start (again if the press is lost); gives the play field's window id."""
    return e2e.start_play(display, game)


def written(game, pattern):
    """How many lines of the game's recording, so far or put in place, match `pattern`."""
    lines = read_part(os.path.dirname(game.last_run))
    if os.path.exists(game.last_run):
        with open(game.last_run) as f:
            lines += f.read().splitlines()
    return sum(1 for line in lines if re.search(pattern, line))


def until_written(game, give, pattern, what, times=1):
    """Gives an input with `give()` and waits until the game has written it down (`times` lines
    of the recording match `pattern`). An input that the game has not taken after a while, lost
    or missing what it aimed at on a busy machine, is given again, until PATIENCE runs out."""
    deadline = time.monotonic() + PATIENCE
    while True:
        give()
        if wait_for(lambda: written(game, pattern) >= times, 3.0):
            return
        check(time.monotonic() < deadline, f"no {what} in the recording after {PATIENCE:.0f} s: "
                                           f"{read_part(os.path.dirname(game.last_run))}")


def sim_of(args):
    return os.path.join(os.path.dirname(os.path.abspath(args.tarvik)), "tarvik-sim")


def record_and_replay_in_the_driver(args, work):
    mine = os.path.join(work, "mine.script")
    with Xvfb() as xs:
        game = Game(args.tarvik, work, xs.display, args=["--record", mine])
        os.makedirs(os.path.dirname(game.hiscore_file))
        with open(game.hiscore_file, "w") as f:
            f.write(STORED)
        try:
            fid = start(xs.display, game)
            d = xs.display
            # Each input is given until the game has written it down. A bomb: a click on the plane.
            # Then a double click on it: one bomb at a time, so this one drops none, but its second
            # press is the plane's double click.
            until_written(game, lambda: click(d, fid, *PLANE), r" down Form1 613 650 1$", "click on the plane")
            until_written(game, lambda: x(d, "xdotool", "mousemove", "--window", fid, *map(str, PLANE), "click",
                                          "--repeat", "2", "--delay", "90", "1"),
                          r" dbldown Form1 613 650$", "double click on the plane")
            # A right-button drag down across the field over the ship (1000 wide from 152; its top
            # comes down from 50, 10 pixels a main tick), zigzagging over the fighters' columns
            # too in case the ship has drifted out of sight. The game takes a move at most every
            # 50 ms, so the pointer lingers a little at each place.
            def drag():
                cmd = ["xdotool", "mousemove", "--window", fid, "900", "20", "mousedown", "3"]
                for y in range(60, 760, 40):
                    for px in (1000, 650, 200) if y % 80 else (200, 650, 1000):
                        cmd += ["mousemove", "--window", fid, str(px), str(y), "sleep", "0.03"]
                x(d, *cmd, "mouseup", "3")
            until_written(game, drag, r" move Form1 \d+ \d+ 2$", "right-button drag over a sprite")
            # Steering both ways on the open sea: right, stop, left (the two left presses far
            # enough apart not to make a double click).
            until_written(game, lambda: click(d, fid, *SEA, button="3"), r" down Form1 10 700 2$", "right press")
            until_written(game, lambda: click(d, fid, *SEA, button="1"), r" down Form1 10 700 1$", "left press")
            time.sleep(0.6)  # past the double-click time, so that the next left press is one of its own
            until_written(game, lambda: click(d, fid, *SEA, button="1"),
                          r" (down Form1 10 700 1|dbldown Form1 10 700)$", "second left press", times=2)
            close(args, d, fid)
            rc = ended(game, "the play field was closed")
            check(rc == 0, f"exit status {rc} after closing the play field: {game.errors()}")
        finally:
            game.stop()

    with open(mine) as f:
        text = f.read()
    lines = text.splitlines()
    check(lines[0].startswith("# TARVIK: one run of the game"), f"header: {lines[:4]}")
    check("# best score at load: 7" in lines[:5], f"the header does not say the best score read: {lines[:5]}")
    body = [l.split() for l in lines if l and not l.startswith("#")]
    kinds = {(l[1], l[2], l[-1]) for l in body if len(l) > 2}
    for want, what in [(("down", "Form11", "1"), "the press on Start"), (("dbldown", "Form1", "650"), "a double click"),
                       (("down", "Form1", "2"), "a right press"), (("down", "Form1", "1"), "a left press"),
                       (("move", "Form1", "2"), "a right-button drag over a sprite")]:
        check(want in kinds, f"no {what} recorded: {sorted(kinds)}")
    check(lines[-2].endswith("close Form1"), f"the close is not the last input: {lines[-2]}")
    check(text.endswith("\n") and lines[-1].startswith("# end {"), "no end line")
    with open(game.last_run) as f:
        check(f.read() == text, "the data folder's last run differs from the recording asked for")
    check(os.path.exists(game.best_run), "the run set the stored best, but is not kept as the best run")
    check(not [n for n in os.listdir(work) if ".tmp-" in n], "a temporary file was left beside the recording")

    end, differences = replay_in_driver(sim_of(args), args.assets, mine)
    check(end["ended"] is True, "the end line does not say the run ended")
    check(end["vars"]["Score"] > 7, f"score {end['vars']['Score']}: the test's game should beat the stored 7")
    check(not differences, "the driver's replay differs from the end line:\n  " + "\n  ".join(differences))


def read_part(folder):
    """The lines of the recordings under way in the data folder."""
    lines = []
    for name in os.listdir(folder) if os.path.isdir(folder) else []:
        if name.startswith(".last-run.script.tmp-"):
            with open(os.path.join(folder, name)) as f:
                lines += f.read().splitlines()
    return lines


def recording_ends_with_the_run(args, work):
    """A terminate, a hang-up or an interrupt closes the windows as the player would: the
    recording is put in place whole, and plays again to its end. A kill leaves the part so far
    beside it, and no recording in its place."""
    with Xvfb() as xs:
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGKILL):
            case = os.path.join(work, sig.name)
            game = Game(args.tarvik, case, xs.display)
            try:
                fid = start(xs.display, game)
                # The press is written down as the game takes it: the signal comes after that. (A
                # click as the play field is being mapped can be lost: it is given again.)
                folder = os.path.dirname(game.last_run)
                until_written(game, lambda: click(xs.display, fid, *SEA, button="3"), r" down Form1 10 700 2$",
                              "press on the sea")
                game.proc.send_signal(sig)
                rc = ended(game, sig.name)
                parts = [n for n in os.listdir(folder) if n.startswith(".last-run.script.tmp-")]
                if sig == signal.SIGKILL:
                    check(not os.path.exists(game.last_run), "a killed run's recording was put in place")
                    check(len(parts) == 1, f"the killed run's part: {parts}")
                    with open(os.path.join(folder, parts[0])) as f:
                        part = f.read().splitlines()
                    check(part[0].startswith("# TARVIK") and any(" down Form1 10 700 2" in l for l in part),
                          f"the part so far: {part}")
                    check(not any(l.startswith("# end ") for l in part), "a killed run's part has an end line")
                    continue
                check(rc == 0, f"{sig.name}: status {rc}: {game.errors()}")
                check(parts == [], f"{sig.name}: a temporary file left: {parts}")
                end, differences = replay_in_driver(sim_of(args), args.assets, game.last_run)
                check(end["ended"] is True, f"{sig.name}: the end line says the run did not end")
                check(not differences, f"{sig.name}: the replay differs:\n  " + "\n  ".join(differences))
            finally:
                game.stop()


def keys_and_pause_play_again_exactly(args, work):
    """On a desktop: Enter presses Start (the recording has it as a click in the button's middle),
    P pauses for a second and a click on the paused field resumes (neither is the game's input:
    the recording has no line for them, and no time passes for it), then a close; the driver plays
    the recording again to its end line."""
    from shell_e2e import DIM_SEA, desktop
    mine = os.path.join(work, "keys.script")
    with desktop(work) as xs:
        game = Game(args.tarvik, os.path.join(work, "run"), xs.display, args=["--record", mine])
        try:
            fid = e2e.start_play(xs.display, game, key="Return")

            def dimmed(yes):
                shot = e2e.screenshot(xs.display, fid)
                return (e2e.count(shot, DIM_SEA) > 1280 * 768 // 4) == yes
            sea_sent = time.monotonic()
            until_written(game, lambda: click(xs.display, fid, *SEA, button="3"), r" down Form1 10 700 2$",
                          "right press")
            e2e.press(xs.display, fid, "p")
            check(wait_for(lambda: dimmed(True)), "P did not pause")
            paused_seen = time.monotonic()
            time.sleep(1.5)  # paused this long at least: none of it may count
            resume_sent = time.monotonic()
            click(xs.display, fid, 700, 300)  # resumes, and goes no further
            check(wait_for(lambda: dimmed(False)), "a click did not resume")
            close(args, xs.display, fid)
            check(wait_for(lambda: written(game, r" close Form1$")), "the close is not in the recording")
            close_seen = time.monotonic()
            check(ended(game, "the play field was closed") == 0, f"no clean exit: {game.errors()}")
        finally:
            game.stop()
    with open(mine) as f:
        lines = [l for l in f.read().splitlines() if l and not l.startswith("#")]
    check(lines[0].endswith(" down Form11 516 668 1") and lines[1].endswith(" up Form11 516 668 1"),
          f"Enter on the title is not a click on Start: {lines[:2]}")
    check(not any(" 700 300 " in l for l in lines), f"the click that resumed play is in the recording: {lines}")
    sea = [int(l.split()[0]) for l in lines if " down Form1 10 700 2" in l]
    close_at = int(lines[-1].split()[0])
    # From the press to the close the game's clock can have run no longer than the wall clock
    # less the time it was surely paused (a little is allowed for the clock's whole milliseconds).
    most = 1000 * ((close_seen - sea_sent) - (resume_sent - paused_seen)) + 100
    check(sea and close_at - sea[0] < most,
          f"the pause counts in the game's time: press at {sea}, close at {close_at}, at most {most:.0f} ms "
          f"of the {1000 * (close_seen - sea_sent):.0f} ms between them not paused")
    end, differences = replay_in_driver(sim_of(args), args.assets, mine)
    check(end["ended"] is True, "the end line does not say the run ended")
    check(not differences, "the driver's replay differs from the end line:\n  " + "\n  ".join(differences))


RECORDED = """# best score at load: 40
300 down Form11 516 668 1
340 up Form11 516 668 1
900 down Form1 10 700 2
950 up Form1 10 700 2
{close}
"""


def replay_in_the_windows(args, work):
    with Xvfb() as xs:
        # By itself to its end: Start is pressed by the recording, the plane steered right,
        # and the recorded close ends the program.
        short = os.path.join(work, "short.script")
        with open(short, "w") as f:
            f.write(RECORDED.format(close="2500 close Form1"))
        case = os.path.join(work, "a")
        game = Game(args.tarvik, case, xs.display, args=["--replay", short])
        try:
            fid, _, _ = wait_window(xs.display, "Form1", game)
            # The player steers left and closes nothing: the replay does not notice.
            click(xs.display, fid, *SEA, button="1")
            rc = ended(game, "the recorded close")
            check(rc == 0, f"the replay did not end by itself with status 0 ({rc}): {game.errors()}")
            check(not os.path.exists(case + "/data"), "a replay made the data folder")
        finally:
            game.stop()

        # Twice as long a game at four times the speed is over sooner than at real time: from the
        # play field coming up (Start is pressed at 0.3 s) to its close at 8 s, 7.7 s of game take
        # under 2 s, against 7.7 s at the game's own pace.
        long = os.path.join(work, "long.script")
        with open(long, "w") as f:
            f.write(RECORDED.format(close="8000 close Form1"))
        case = os.path.join(work, "b")
        game = Game(args.tarvik, case, xs.display, args=["--replay", long, "--speed", "4"])
        try:
            fid, _, _ = wait_window(xs.display, "Form1", game)
            began = time.monotonic()
            check(wait_for(lambda: not e2e.viewable(xs.display, fid)), "the play field stayed up at speed 4")
            took = time.monotonic() - began
            rc = ended(game, "the recorded close at speed 4")
            check(rc == 0, f"status {rc} at speed 4: {game.errors()}")
            check(took < 5.0, f"7.7 s of game at speed 4 took {took:.1f} s")
        finally:
            game.stop()

        # The last run's, from the data folder, ended early by Esc and by a close: the folder
        # is left exactly as it was.
        for how in ("Escape", "close"):
            case = os.path.join(work, how)
            folder = os.path.join(case, "data", "tarvik")
            os.makedirs(folder)
            with open(os.path.join(folder, "last-run.script"), "w") as f:
                f.write(RECORDED.format(close="60000 close Form1"))
            with open(os.path.join(folder, "tarvik.ini"), "w") as f:
                f.write(STORED)
            before = listing(case)
            game = Game(args.tarvik, case, xs.display, args=["--replay", "last"])
            try:
                fid, _, _ = wait_window(xs.display, "Form1", game)
                # Given again while the replay goes on (its own close comes only at 60 s).
                deadline = time.monotonic() + PATIENCE
                while True:
                    if how == "Escape":
                        e2e.x(xs.display, "xdotool", "key", "--window", fid, "Escape", check_rc=False)
                    else:
                        e2e.x(xs.display, args.xclose, fid, check_rc=False)
                    if game.wait(3.0) is not None or time.monotonic() > deadline:
                        break
                rc = ended(game, how)
                check(rc == 0, f"a replay ended by {how}: status {rc}: {game.errors()}")
                after = listing(case)
                after.pop("stderr.txt", None)
                before.pop("stderr.txt", None)
                check(after == before, f"a replay ended by {how} changed the data folder: {sorted(after)}")
            finally:
                game.stop()


def replay_refuses_bad_recordings(args, work):
    cases = [
        # (what, its file's contents or None for none, --replay's argument, words on stderr)
        ("missing", None, "last", "last-run.script: No such file or directory"),
        ("empty", "", "last", "it is empty"),
        ("damaged", "# best score at load: 3\n100 down Form1 10 700 2\n50 up Form1 10 700 2\n", "last",
         "line 3: the time goes back from 100 to 50"),
        ("binary", "\x00\x01\x02", "best", "line 1: a NUL byte in the line"),
        ("a folder", "/", "/", "a folder, not a file"),
    ]
    with Xvfb() as xs:
        for what, contents, which, words in cases:
            data = os.path.join(work, what, "data")
            os.makedirs(os.path.join(data, "tarvik"))
            if contents is not None and which in ("last", "best"):
                with open(os.path.join(data, "tarvik", which + "-run.script"), "w") as f:
                    f.write(contents)
            before = listing(data)
            game = Game(args.tarvik, os.path.join(work, what), xs.display, args=["--replay", which])
            try:
                rc = ended(game, f"a {what} recording")
                err = game.errors()
                check(rc == 2, f"{what}: status {rc}, not 2: {err}")
                check(words in err and err.startswith("tarvik: cannot replay ") and err.count("\n") == 1,
                      f"{what}: stderr {err!r}")
                check(listing(data) == before, f"{what}: the data folder changed")
                check(find_window(xs.display, "TARVIK") is None, f"{what}: a window opened")
            finally:
                game.stop()


CASES = {f.__name__: f for f in (record_and_replay_in_the_driver, recording_ends_with_the_run,
                                 keys_and_pause_play_again_exactly, replay_in_the_windows,
                                 replay_refuses_bad_recordings)}

if __name__ == "__main__":
    # The case on a desktop needs a window manager too.
    on_desktop = len(sys.argv) > 1 and sys.argv[1] == "keys_and_pause_play_again_exactly"
    sys.exit(e2e.main(CASES, tools=("Xvfb", "xdotool", "xwininfo", "import") + (("openbox",) if on_desktop else ())))
