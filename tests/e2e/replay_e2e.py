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
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import Failure, Game, Xvfb, check, click, close, find_window, replay_in_driver, wait_window  # noqa: E402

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
    """Presses Start; on a busy machine a click that comes as the title is mapped can be lost,
    so while the title is still up it is pressed again."""
    for attempt in range(3):
        wid, _, _ = wait_window(display, "TARVIK", game)
        click(display, wid, *START)
        try:
            return wait_window(display, "Form1", game, timeout=5.0)[0]
        except Failure:
            if attempt == 2 or find_window(display, "TARVIK") is None:
                raise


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
            time.sleep(0.3)  # the play field mapped and drawn: no click is lost as it comes up
            d = xs.display
            # A bomb: a click on the plane. Then a double click on it: one bomb at a time, so
            # this one drops none, but its second press is the plane's double click.
            click(d, fid, *PLANE)
            time.sleep(0.3)
            x(d, "xdotool", "mousemove", "--window", fid, *map(str, PLANE), "click", "--repeat", "2", "--delay",
              "90", "1")
            time.sleep(0.3)
            # A right-button drag down across the field over the ship (1000 wide from 152; its
            # top comes down from 50, 10 pixels a main tick).
            cmd = ["xdotool", "mousemove", "--window", fid, "900", "20", "mousedown", "3"]
            for y in range(60, 760, 40):
                cmd += ["mousemove", "--window", fid, "900", str(y), "sleep", "0.02"]
            x(d, *cmd, "mouseup", "3")
            # Steering both ways on the open sea: right, stop, left (the two left presses far
            # enough apart not to make a double click).
            for button in ("3", "1", "1"):
                click(d, fid, *SEA, button=button)
                time.sleep(0.6)
            close(args, d, fid)
            rc = game.wait(5.0)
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
                for attempt in range(4):
                    click(xs.display, fid, *SEA, button="3")
                    deadline = time.monotonic() + 2
                    while time.monotonic() < deadline:
                        if any(" down Form1 10 700 2" in l for l in read_part(folder)):
                            break
                        time.sleep(0.05)
                    else:
                        check(attempt < 3, f"the press on the sea is not in the recording so far: {read_part(folder)}")
                        continue
                    break
                game.proc.send_signal(sig)
                rc = game.wait(5)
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
    from shell_e2e import desktop
    mine = os.path.join(work, "keys.script")
    with desktop(work) as xs:
        game = Game(args.tarvik, os.path.join(work, "run"), xs.display, args=["--record", mine])
        try:
            wid, _, _ = wait_window(xs.display, "TARVIK", game)
            e2e.press(xs.display, wid, "Return")
            fid, _, _ = wait_window(xs.display, "Form1", game, timeout=5)
            time.sleep(0.5)
            click(xs.display, fid, *SEA, button="3")
            time.sleep(0.5)
            began = time.monotonic()
            e2e.press(xs.display, fid, "p")
            time.sleep(1.5)
            click(xs.display, fid, 700, 300)  # resumes, and goes no further
            paused_for = time.monotonic() - began
            time.sleep(0.5)
            close(args, xs.display, fid)
            check(game.wait(5.0) == 0, f"no clean exit: {game.errors()}")
        finally:
            game.stop()
    with open(mine) as f:
        lines = [l for l in f.read().splitlines() if l and not l.startswith("#")]
    check(lines[0].endswith(" down Form11 516 668 1") and lines[1].endswith(" up Form11 516 668 1"),
          f"Enter on the title is not a click on Start: {lines[:2]}")
    check(not any(" 700 300 " in l for l in lines), f"the click that resumed play is in the recording: {lines}")
    sea = [int(l.split()[0]) for l in lines if " down Form1 10 700 2" in l]
    close_at = int(lines[-1].split()[0])
    check(sea and close_at - sea[0] < 1000 * (paused_for - 0.8) + 1100,
          f"the pause counts in the game's time: press at {sea}, close at {close_at}, paused {paused_for:.1f} s")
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
            fid, _, _ = wait_window(xs.display, "Form1", game, timeout=10)
            # The player steers left and closes nothing: the replay does not notice.
            click(xs.display, fid, *SEA, button="1")
            rc = game.wait(10)
            check(rc == 0, f"the replay did not end by itself with status 0 ({rc}): {game.errors()}")
            check(not os.path.exists(case + "/data"), "a replay made the data folder")
        finally:
            game.stop()

        # Twice as long a game at four times the speed is over sooner than at real time.
        long = os.path.join(work, "long.script")
        with open(long, "w") as f:
            f.write(RECORDED.format(close="8000 close Form1"))
        case = os.path.join(work, "b")
        began = time.monotonic()
        game = Game(args.tarvik, case, xs.display, args=["--replay", long, "--speed", "4"])
        try:
            rc = game.wait(30)
            took = time.monotonic() - began
            check(rc == 0, f"status {rc} at speed 4: {game.errors()}")
            check(took < 6.0, f"8 s of game at speed 4 took {took:.1f} s")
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
                fid, _, _ = wait_window(xs.display, "Form1", game, timeout=10)
                if how == "Escape":
                    x(xs.display, "xdotool", "key", "--window", fid, "Escape")
                else:
                    close(args, xs.display, fid)
                rc = game.wait(5)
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
                rc = game.wait(10)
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
