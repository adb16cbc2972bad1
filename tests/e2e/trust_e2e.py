#!/usr/bin/python3
"""End-to-end tests of what the game may write and read, and of how a run ends, with the real game
under Xvfb: one table of rows, each a case of its own.

    trust_e2e.py ROW --tarvik PATH --xclose PATH --assets DIR
    trust_e2e.py --list                      the rows, one a line (CTest makes a test of each)

A row is a name, what it checks (its docstring) and a function of (args, work); add one by
writing the function and putting it in ROWS. A row that cannot run here raises Skip with the
reason.

Exit 0: passed; 77: skipped (a tool missing, or the reason printed); anything else: failed.
"""
import argparse
import glob
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e import (HUD_BLUE, SKIP, Failure, Game, WindowManager, Xvfb, check, close, count,  # noqa: E402
                 find_window, installed_copy, replay_in_driver, screenshot, wait_window, x)

START = (516, 668)
SEA = (10, 700)  # the open sea at the foot of the play field
TOOLS = ("Xvfb", "xdotool", "xwininfo", "import")
# A game left alone is over once its fifth plane is shot down: about a minute of play, more on a
# slow machine (a stall counts for at most 250 ms, so the game's clock falls behind the wall's).
GAME_OVER_WITHIN = 300.0


class Skip(Exception):
    pass


def sim_of(args):
    return os.path.join(os.path.dirname(os.path.abspath(args.tarvik)), "tarvik-sim")


def start(display, game):
    """Presses Start; on a busy machine a click that comes as the title is mapped can be lost,
    so while the title is still up it is pressed again. Returns the play field's window."""
    for attempt in range(3):
        wid, w, h = wait_window(display, "TARVIK", game, timeout=60)
        at = (START[0] * w // 1009, START[1] * h // 727)  # the title may open scaled
        x(display, "xdotool", "mousemove", "--window", wid, *map(str, at), "click", "1")
        try:
            return wait_window(display, "Form1", game, timeout=10.0)[0]
        except Failure:
            if attempt == 2 or find_window(display, "TARVIK") is None:
                raise


def wait_for(what, predicate, timeout=60.0, game=None):
    """Polls until `predicate()` holds; fails naming `what` after `timeout` s, or at once when the
    game has ended."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return
        if game and game.proc.poll() is not None:
            raise Failure(f"the game ended ({game.proc.returncode}) before {what}: {game.errors()}")
        time.sleep(0.05)
    raise Failure(f"no {what} within {timeout:.0f} s")


def viewable(display, wid):
    out = subprocess.run(["xwininfo", "-id", wid], env=dict(os.environ, DISPLAY=display), capture_output=True,
                         text=True)
    return out.returncode == 0 and "IsViewable" in out.stdout


def sockets(pid):
    """The sockets a process has open (its X connection among them): a program started afresh
    in its process (exec) has none of the ones it had."""
    found = set()
    for fd in glob.glob(f"/proc/{pid}/fd/*"):
        try:
            target = os.readlink(fd)
        except OSError:
            continue
        if target.startswith("socket:"):
            found.add(target)
    return found


def game_over(display, game):
    """Waits, with the play field up, until the game-over window shows; returns its id."""
    found = []

    def up():
        w = find_window(display, "TARVIK")
        if w and w[1:] == (1031, 726):
            found.append(w[0])
        return bool(found)
    wait_for("game-over window", up, timeout=GAME_OVER_WITHIN, game=game)
    return found[0]


def temporaries(folder):
    return [n for n in os.listdir(folder) if ".tmp-" in n]


def read(path):
    with open(path) as f:
        return f.read()


def end_line(path):
    lines = read(path).splitlines()
    check(lines and lines[-1].startswith("# end {"), f"{path} has no end line: {lines[-1:]}")
    return json.loads(lines[-1][len("# end "):])


def plays_again(args, recording):
    """The recording plays again in the driver to its end line."""
    _, differences = replay_in_driver(sim_of(args), args.assets, recording)
    check(not differences, f"{recording} does not play again to its end line: {differences[:5]}")


def in_recording(path, words):
    """Whether the recording under way for `path` (its temporary file) holds a line with `words`."""
    folder, name = os.path.split(path)
    for temp in glob.glob(os.path.join(folder, "." + name + ".tmp-*")):
        try:
            if any(words in line for line in read(temp).splitlines()):
                return True
        except FileNotFoundError:
            pass
    return False


def muted_by_m(display, game, window=None):
    """Presses M and waits until the settings say the sound is off: once they do, every key given
    before it has reached the game too."""
    if window:
        x(display, "xdotool", "key", "--window", window, "m")
    else:
        x(display, "xdotool", "key", "m")
    wait_for("M taken (muted=1 in settings.conf)", lambda: game.settings().get("muted") == "1", game=game)


# ---------------------------------------------------------------- rows

def display_lost_mid_game(args, work):
    """The X server dies during play (the session logs out): that is the player's close. The game
    ends with status 0, tarvik.ini holds the game's best, and the recording is in place whole (no
    temporary file left) and plays again in the driver to its end line."""
    mine = os.path.join(work, "mine.script")
    xs = Xvfb().__enter__()
    try:
        game = Game(args.tarvik, work, xs.display, args=["--record", mine])
        try:
            fid = start(xs.display, game)
            x(xs.display, "xdotool", "mousemove", "--window", fid, *map(str, SEA), "click", "3")
            wait_for("the steer in the recording", lambda: in_recording(mine, " down Form1 10 700 2"), game=game)
            xs.proc.kill()
            xs.proc.wait()
            rc = game.wait(60)
            check(rc == 0, f"exit status {rc} after the display was lost: {game.errors()}")
            check("display is gone" in game.errors(), f"stderr does not say the display is gone: {game.errors()!r}")
        finally:
            game.stop()
    finally:
        xs.__exit__(None, None, None)
    end = end_line(mine)
    check(end["ended"] and end["windows"]["Form1"], f"the end line is not a closed game: {end['windows']}")
    check(os.path.isfile(game.hiscore_file), "tarvik.ini was not written")
    stored = read(game.hiscore_file)
    check(f"KEY= {end['vars']['HiScore']}\n" in stored,
          f"tarvik.ini holds {stored!r}, not the game's best {end['vars']['HiScore']}")
    check(read(game.last_run) == read(mine), "last-run.script is not the game's recording")
    check(not temporaries(work) and not temporaries(os.path.dirname(game.last_run)), "a temporary file was left")
    plays_again(args, mine)


def title_only_run_keeps_recordings(args, work):
    """Opening the game and closing its title is no game: last-run.script (the last game's),
    best-run.script and a --record FILE of the player's stay exactly as they were, and no
    temporary file is left."""
    game_dir = os.path.join(work, "data", "tarvik")
    os.makedirs(game_dir)
    kept = {os.path.join(game_dir, "last-run.script"): "# the last game's recording\n",
            os.path.join(game_dir, "best-run.script"): "# the best game's recording\n",
            os.path.join(work, "mine.script"): "# the player's own file\n"}
    for path, text in kept.items():
        with open(path, "w") as f:
            f.write(text)
    with Xvfb() as xs:
        game = Game(args.tarvik, work, xs.display, args=["--record", os.path.join(work, "mine.script")])
        try:
            wid, _, _ = wait_window(xs.display, "TARVIK", game, timeout=60)
            x(xs.display, "xdotool", "mousemove", "--window", wid, "100", "100")  # input to the title, recorded
            close(args, xs.display, wid)
            rc = game.wait(30)
            check(rc == 0, f"exit status {rc} after closing the title: {game.errors()}")
        finally:
            game.stop()
    for path, text in kept.items():
        check(read(path) == text, f"{os.path.basename(path)} was replaced by a run that pressed no Start")
    check(not temporaries(work) and not temporaries(game_dir), "a temporary file was left")


def play_again_records_each_game(args, work):
    """With --record FILE, Enter on the game-over window plays a new game in the same process: the
    first game stays in FILE, the second goes to FILE.2 (last-run.script holds it); each plays again
    in the driver to its end line, the second counting its time from its own title."""
    mine = os.path.join(work, "mine.script")
    with Xvfb() as xs:
        game = Game(args.tarvik, work, xs.display, args=["--record", mine])
        try:
            title, _, _ = wait_window(xs.display, "TARVIK", game, timeout=60)
            start(xs.display, game)
            over = game_over(xs.display, game)
            connected = sockets(game.proc.pid)
            x(xs.display, "xdotool", "key", "--window", over, "Return")
            wait_for("the second game's title", lambda: viewable(xs.display, title), game=game)
            wait_for("the first game's recording", lambda: os.path.isfile(mine), game=game)
            check(connected & sockets(game.proc.pid), "the program was started afresh for the second game")
            fid = start(xs.display, game)
            x(xs.display, "xdotool", "mousemove", "--window", fid, *map(str, SEA), "click", "3")
            wait_for("the steer in FILE.2", lambda: in_recording(mine + ".2", " down Form1 10 700 2"), game=game)
            close(args, xs.display, fid)
            rc = game.wait(60)
            check(rc == 0, f"exit status {rc} after closing the second game: {game.errors()}")
        finally:
            game.stop()
    first, second = read(mine).splitlines(), read(mine + ".2").splitlines()
    check(first[-2].endswith(" close Form12"), f"the first game does not end at its game over: {first[-2]}")
    check(second[-2].endswith(" close Form1"), f"the second game does not end with its close: {second[-2]}")
    starts = [l for l in second if " down Form11 " in l]
    check(len(starts) == 1, f"the second game pressed Start {len(starts)} times: {starts}")
    check(int(starts[0].split()[0]) < 120000, f"the second game's Start at {starts[0]}: not on its own clock")
    check(read(game.last_run) == read(mine + ".2"), "last-run.script is not the second game's")
    check(not os.path.exists(mine + ".3"), "a third recording was made")
    check(not temporaries(work), "a temporary file was left")
    plays_again(args, mine)
    plays_again(args, mine + ".2")


def play_again_record_folder_gone(args, work):
    """The --record FILE's folder is gone by the time the player asks for a new game: the new game
    goes on all the same, and one line on stderr says it is not recorded in FILE.2; closing it
    ends the program with status 0."""
    folder = os.path.join(work, "records")
    os.makedirs(folder)
    mine = os.path.join(folder, "mine.script")
    with Xvfb() as xs:
        game = Game(args.tarvik, work, xs.display, args=["--record", mine])
        try:
            title, _, _ = wait_window(xs.display, "TARVIK", game, timeout=60)
            start(xs.display, game)
            shutil.rmtree(folder)
            over = game_over(xs.display, game)
            x(xs.display, "xdotool", "key", "--window", over, "Return")
            wait_for("the second game's title", lambda: viewable(xs.display, title), game=game)
            wait_for("a line about FILE.2", lambda: mine + ".2" in game.errors(), game=game)
            fid = start(xs.display, game)
            close(args, xs.display, fid)
            rc = game.wait(60)
            errors = game.errors()
            check(rc == 0, f"exit status {rc} after closing the second game: {errors}")
        finally:
            game.stop()
    said = [l for l in errors.splitlines() if mine + ".2" in l]
    check(len(said) == 1 and said[0].startswith("tarvik: "), f"not one line about FILE.2: {said}")
    check(not os.path.exists(folder), "the folder was made again")
    check(" down Form11 " in read(game.last_run), "the second game was not recorded as the last run")


def enter_held_on_game_over(args, work):
    """Enter held down on the game-over window past the key-repeat delay starts one new game and
    presses nothing on its title: the key was down before the title appeared. Let go and pressed
    again, it presses Start."""
    with Xvfb() as xs, WindowManager(xs.display, os.path.join(work, "wm-home")):
        game = Game(args.tarvik, work, xs.display)
        try:
            title, _, _ = wait_window(xs.display, "TARVIK", game, timeout=60)
            start(xs.display, game)
            over = game_over(xs.display, game)
            x(xs.display, "xdotool", "windowactivate", "--sync", over)
            x(xs.display, "xdotool", "keydown", "Return")
            try:
                wait_for("the next game's title", lambda: viewable(xs.display, title), game=game)
                # Held on for three times the X server's key-repeat delay (660 ms unless set
                # otherwise): it sends repeats meanwhile.
                time.sleep(2.0)
            finally:
                x(xs.display, "xdotool", "keyup", "Return")
            x(xs.display, "xdotool", "windowactivate", "--sync", title)
            muted_by_m(xs.display, game)
            check(viewable(xs.display, title) and find_window(xs.display, "Form1") is None,
                  "Enter held since the game-over window pressed Start of the next game")
            x(xs.display, "xdotool", "key", "Return")
            fid = wait_window(xs.display, "Form1", game, timeout=30)[0]
            close(args, xs.display, fid)
            rc = game.wait(60)
            check(rc == 0, f"exit status {rc}: {game.errors()}")
        finally:
            game.stop()
    starts = [l for l in read(game.last_run).splitlines() if " down Form11 " in l]
    check(len(starts) == 1, f"the second game pressed Start {len(starts)} times: {starts}")


def enter_never_released_on_game_over(args, work):
    """Enter sent to the game-over window as a press with no release (xdotool keydown: the key stays
    down, repeating): one new game starts and waits at its title for as long as the key is down;
    games do not run back to back. Closing that title ends the program with status 0."""
    with Xvfb() as xs:
        game = Game(args.tarvik, work, xs.display)
        try:
            title, _, _ = wait_window(xs.display, "TARVIK", game, timeout=60)
            start(xs.display, game)
            over = game_over(xs.display, game)
            x(xs.display, "xdotool", "keydown", "--window", over, "Return")
            try:
                wait_for("the next game's title", lambda: viewable(xs.display, title), game=game)
                time.sleep(2.0)  # three times the X server's key-repeat delay, the key down all along
                muted_by_m(xs.display, game, window=title)
                check(viewable(xs.display, title) and find_window(xs.display, "Form1") is None,
                      "Enter down since the game-over window pressed Start of the next game")
                close(args, xs.display, title)
                rc = game.wait(60)
                check(rc == 0, f"exit status {rc} after closing the next game's title: {game.errors()}")
            finally:
                x(xs.display, "xdotool", "keyup", "Return")
        finally:
            game.stop()


def replay_writes_no_settings(args, work):
    """M during a replay turns the sound off and writes nothing: no settings.conf is made."""
    script = os.path.join(work, "game.script")
    with open(script, "w") as f:
        f.write("# best score at load: 0\n500 click Form11 516 668\n600000 dump\n")
    with Xvfb() as xs:
        game = Game(args.tarvik, work, xs.display, args=["--replay", script])
        try:
            fid = wait_window(xs.display, "Form1", game, timeout=60)[0]
            x(xs.display, "xdotool", "key", "--window", fid, "m")
            x(xs.display, "xdotool", "key", "--window", fid, "Escape")  # ends the replay, after the M
            rc = game.wait(60)
            check(rc == 0, f"exit status {rc} after Esc in a replay: {game.errors()}")
        finally:
            game.stop()
    check(not os.path.exists(game.settings_file), f"a replay wrote {game.settings_file}: {game.settings()}")


def replay_game_over_offers_no_play_again(args, work):
    """A replay's game-over window shows the scores but not "Enter: play again", which does nothing
    there."""
    script = os.path.join(work, "game.script")
    with open(script, "w") as f:
        f.write("# best score at load: 0\n500 click Form11 516 668\n1000000 dump\n")
    with Xvfb() as xs:
        game = Game(args.tarvik, work, xs.display, args=["--replay", script, "--speed", "4"])
        try:
            wait_window(xs.display, "Form1", game, timeout=60)
            over = game_over(xs.display, game)
            shots = []

            def scores_drawn():
                shots.append(screenshot(xs.display, over))
                return count(shots[-1], HUD_BLUE, (0, 240, 1031, 374)) > 3000
            wait_for("the scores on the game-over window", scores_drawn, game=game)
            way_on = count(shots[-1], HUD_BLUE, (0, 660, 1031, 706))
            if os.environ.get("TARVIK_SHOT"):
                subprocess.run(["import", "-silent", "-window", over, os.environ["TARVIK_SHOT"]],
                               env=dict(os.environ, DISPLAY=xs.display))
            check(way_on < 100, f"the replay's game-over window offers a way on ({way_on} HUD-blue pixels)")
            x(xs.display, "xdotool", "key", "--window", over, "Escape")
            rc = game.wait(60)
            check(rc == 0, f"exit status {rc} after Esc in a replay: {game.errors()}")
        finally:
            game.stop()


def remembered_size_fits_a_small_screen(args, work):
    """A play field remembered larger than the screen opens on an 800 x 600 screen with its frame
    on the screen: nothing of it is off the bottom or the right."""
    os.makedirs(os.path.join(work, "config", "tarvik"))
    with open(os.path.join(work, "config", "tarvik", "settings.conf"), "w") as f:
        f.write("window_x=0\nwindow_y=0\nwindow_width=1280\nwindow_height=768\nfullscreen=0\nmuted=0\n")
    with Xvfb(800, 600) as xs, WindowManager(xs.display, os.path.join(work, "wm-home")):
        game = Game(args.tarvik, work, xs.display)
        try:
            fid = start(xs.display, game)
            info = {}
            for line in x(xs.display, "xwininfo", "-id", fid).decode().splitlines():
                key, _, value = line.strip().partition(":")
                info[key.strip()] = value.strip()
            left, top = int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])
            w, h = int(info["Width"]), int(info["Height"])
            extents = x(xs.display, "xprop", "-id", fid, "_NET_FRAME_EXTENTS").decode()
            fl, fr, ft, fb = (int(v) for v in extents.split("=")[1].split(",")) if "=" in extents else (0, 0, 0, 0)
            check(left - fl >= 0 and top - ft >= 0, f"the frame's corner is off the screen: {left - fl}, {top - ft}")
            check(left + w + fr <= 800, f"the frame's right edge is at {left + w + fr}, off the 800 px screen")
            check(top + h + fb <= 600, f"the frame's bottom is at {top + h + fb}, off the 600 px screen")
            close(args, xs.display, fid)
            check(game.wait(30) == 0, f"no clean exit: {game.errors()}")
        finally:
            game.stop()


def terminate_while_error_box_is_up(args, work):
    """A terminate while the error box is up (a picture missing) ends the program, box and all, at
    the first signal."""
    exe = installed_copy(args, work, remove="form9_1.gif")
    with Xvfb() as xs:
        game = Game(exe, work, xs.display)
        try:
            wait_window(xs.display, "TARVIK: error", game, timeout=60)
            game.proc.send_signal(signal.SIGTERM)
            check(game.wait(30) is not None, "the program still runs after a terminate")
            wait_for("end of the error box", lambda: find_window(xs.display, "TARVIK: error") is None, timeout=30)
        finally:
            game.stop()


ROWS = [display_lost_mid_game, title_only_run_keeps_recordings, play_again_records_each_game,
        play_again_record_folder_gone, enter_held_on_game_over, enter_never_released_on_game_over,
        replay_writes_no_settings, replay_game_over_offers_no_play_again, remembered_size_fits_a_small_screen,
        terminate_while_error_box_is_up]


def main():
    cases = {f.__name__: f for f in ROWS}
    if sys.argv[1:] == ["--list"]:
        print("\n".join(cases))
        return 0
    p = argparse.ArgumentParser()
    p.add_argument("case", choices=sorted(cases))
    p.add_argument("--tarvik", required=True)
    p.add_argument("--xclose", required=True)
    p.add_argument("--assets", required=True)
    args = p.parse_args()
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        print("skipped: missing " + ", ".join(missing))
        return SKIP
    with tempfile.TemporaryDirectory(prefix="tarvik-trust-") as work:
        try:
            cases[args.case](args, work)
        except Skip as e:
            print(f"skipped {args.case}: {e}")
            return SKIP
        except Failure as e:
            print(f"FAILED {args.case}: {e}")
            return 1
    print(f"ok {args.case}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
