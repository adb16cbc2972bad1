#!/usr/bin/python3
"""End-to-end tests of play without a mouse, and of the marks drawn over the windows: the real
game under Xvfb with a window manager, real X key input, a virtual game pad.

    keys_e2e.py CASE --tarvik PATH --xclose PATH --assets DIR

Cases:
  keys_steer_and_bomb    arrows and A/D steer (a press over open sea, held while the key is,
      however long it repeats), Space and Up drop bombs (a click on the plane); the recording has
      each as the mouse input it stands for, and the driver plays it again to the end line (the
      sound's notice and mark drawn meanwhile changing nothing of it).
  pad_steers_bombs_and_pauses  a virtual pad (TARVIK_TEST_PAD): Start presses Start and pauses,
      the d-pad and the stick steer (the stick one press however it trembles), A drops a bomb;
      recorded and played again exactly.
  marks_over_the_windows  the keys along the title's foot; M's notice, which goes by itself even
      while paused; the border dimmed with the field at full screen; a replay's mark.
Exit 0: passed; 77: a tool is missing (skipped); anything else: failed.
"""
import json
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import (PATIENCE, SEA, Game, check, close, count, ended, find_window, replay_in_driver,  # noqa: E402
                 screenshot, wait_for, wait_window, x)
from replay_e2e import sim_of, until_written, written  # noqa: E402
from shell_e2e import DIM_SEA, desktop  # noqa: E402

WHITE = (255, 255, 255)


def downs(game, button):
    return written(game, rf" down Form1 \d+ \d+ {button}$")


def ups(game, button):
    return written(game, rf" up Form1 \d+ \d+ {button}$")


def key_down(d, fid, key):
    x(d, "xdotool", "windowactivate", "--sync", fid, check_rc=False)
    x(d, "xdotool", "keydown", key)


def key_up(d, key):
    x(d, "xdotool", "keyup", key)


def recorded(path):
    with open(path) as f:
        return [l for l in f.read().splitlines() if l and not l.startswith("#")]


def state_after(args, recording, line):
    """The driver's dump just after the recording's input `line` (its lines up to it played)."""
    lines = recorded(recording)
    upto = lines[:lines.index(line) + 1]
    with open(recording) as f:
        head = [l for l in f.read().splitlines() if l.startswith("# best score at load: ")]
    t = int(line.split()[0])
    run = subprocess.run([sim_of(args), "--assets", args.assets, "--hiscore", head[0].split(": ", 1)[1]],
                         input="\n".join(upto) + f"\n{t} dump\n", capture_output=True, text=True, timeout=120)
    check(run.returncode == 0, f"tarvik-sim: {run.stderr}")
    return json.loads(run.stdout.splitlines()[-1])


def check_bombs(args, recording, lines):
    """Each click of a bomb key (its press, at once followed by its release) is on the plane where
    it shows, and the first drops the bomb."""
    everything = recorded(recording)
    for i, line in enumerate(lines):
        release = everything[everything.index(line) + 1]
        t, _, *where = line.split()
        check(release.split() == [t, "up", *where],
              f"the click {line} is not released at once: {release}")
        state = state_after(args, recording, release)
        plane = state["sprites"]["Image2"]
        px, py = (int(v) for v in line.split()[3:5])
        check(plane["Left"] <= px < plane["Left"] + plane["Width"] and plane["Top"] <= py < plane["Top"] + 250,
              f"the bomb key's click at {px}, {py} is not on the plane {plane}")
        if i == 0:
            check(state["sprites"]["Image6"]["Visible"], f"no bomb after the click {line}")


def keys_steer_and_bomb(args, work):
    mine = os.path.join(work, "keys.script")
    with desktop(work) as xs:
        d = xs.display
        game = Game(args.tarvik, os.path.join(work, "run"), d, args=["--record", mine])
        try:
            fid = e2e.start_play(d, game, key="Return")
            # Each key steers as its mouse button does; held a second, past the keyboard's
            # repeat, it is one press, let go when the key comes up. A press not taken (the
            # window not yet the keyboard's) is given again.
            for key, button in (("Right", 2), ("a", 1), ("d", 2), ("Left", 1)):
                before_down, before_up = downs(game, button), ups(game, button)

                def give(key=key):
                    key_up(d, key)
                    key_down(d, fid, key)
                until_written(game, give, rf" down Form1 \d+ \d+ {button}$", f"{key} down", times=before_down + 1)
                pressed = downs(game, button)  # (one more, if a press given again was taken after all)
                time.sleep(1.0)  # the key held: the keyboard repeats it
                key_up(d, key)
                check(wait_for(lambda: ups(game, button) == pressed - before_down + before_up),
                      f"{key} up: no release of button {button} in the recording")
                check(downs(game, button) == pressed, f"{key} held: its repeats pressed button {button} again")
            for key in ("space", "Up"):
                before = written(game, r" up Form1 \d+ \d+ 1$")
                until_written(game, lambda key=key: e2e.press(d, fid, key), r" up Form1 \d+ \d+ 1$", f"{key}",
                              times=before + 1)
            # The sound off and on again, its notice and mark drawn over the field: the program's,
            # not the game's, they change nothing the driver plays again.
            e2e.press(d, fid, "m")
            e2e.wait_shot(d, fid, lambda s: count(s, WHITE, (1100, 740, 1280, 768)) > 50, "no mark after M")
            e2e.press(d, fid, "m")
            close(args, d, fid)
            check(ended(game, "the play field was closed") == 0, f"no clean exit: {game.errors()}")
        finally:
            game.stop()
    lines = recorded(mine)
    presses = [(i, l) for i, l in enumerate(lines) if re.search(r" down Form1 \d+ \d+ [12]$", l)]
    # A bomb key's click is released at once; a steering key's press when the key comes up.
    bombs = [l for i, l in presses if lines[i + 1].split() == [l.split()[0], "up", *l.split()[2:]]]
    steering = [l for _, l in presses if l not in bombs]
    check(len(bombs) >= 2 and len(steering) >= 4, f"bombs {bombs}, steering {steering}")
    check_bombs(args, mine, bombs)
    for line in steering:
        state = state_after(args, mine, line)
        _, _, _, px, py, _ = line.split()
        for name, s in state["sprites"].items():
            if s["Visible"]:
                check(not (s["Left"] <= int(px) < s["Left"] + s["Width"] and s["Top"] <= int(py) < s["Top"] + s["Height"]),
                      f"a steering press at {px}, {py} is over {name} {s}")
    end, differences = replay_in_driver(sim_of(args), args.assets, mine)
    check(end["ended"] is True, "the end line does not say the run ended")
    check(not differences, "the driver's replay differs from the end line:\n  " + "\n  ".join(differences))


class Pad:
    """The game's test pad: commands through its FIFO."""

    def __init__(self, work):
        self.path = os.path.join(work, "pad")
        os.mkfifo(self.path)
        self.fd = None

    def send(self, *commands):
        if self.fd is None:
            self.fd = os.open(self.path, os.O_WRONLY)  # the game holds the other end open
        os.write(self.fd, "".join(c + "\n" for c in commands).encode())

    def tap(self, button):
        self.send(f"button {button} 1")
        self.send(f"button {button} 0")


def dimmed(d, fid, yes):
    shot = screenshot(d, fid)
    return (count(shot, DIM_SEA) > 1280 * 768 // 4) == yes


def pad_steers_bombs_and_pauses(args, work):
    mine = os.path.join(work, "pad.script")
    pad = Pad(work)
    with desktop(work) as xs:
        d = xs.display
        game = Game(args.tarvik, os.path.join(work, "run"), d, args=["--record", mine],
                    extra_env={"TARVIK_TEST_PAD": pad.path})
        try:
            title = wait_window(d, "TARVIK", game)[0]
            pad.send("attach")
            # Start on the title (the pad's state reaches the game while one of its windows has
            # the focus: the window is made active first, and Start pressed again if lost).
            deadline = time.monotonic() + PATIENCE
            field = None
            while not field:
                check(time.monotonic() < deadline, "the pad's Start did not start the game")
                x(d, "xdotool", "windowactivate", "--sync", title, check_rc=False)
                pad.tap("start")
                field = wait_for(lambda: find_window(d, "Form1"), 3.0)
            fid = field[0]
            x(d, "xdotool", "windowactivate", "--sync", fid, check_rc=False)

            def hold(steps, pattern, what, times):
                until_written(game, lambda: pad.send(*steps), pattern, what, times=times)
            # The d-pad: right held, then let go.
            hold(["button dpright 0", "button dpright 1"], r" down Form1 \d+ \d+ 2$", "d-pad right", 1)
            pad.send("button dpright 0")
            check(wait_for(lambda: ups(game, 2) == downs(game, 2)), "d-pad right let go: no release")
            # The stick: pushed left, trembling back a little and out again, is one press.
            hold(["axis leftx -30000"], r" down Form1 \d+ \d+ 1$", "stick left", 1)
            pad.send("axis leftx -12000", "axis leftx -32000", "axis leftx -11000")
            pad.send("axis leftx 0")
            check(wait_for(lambda: ups(game, 1) == 1), "stick back: no release")
            check(downs(game, 1) == 1, f"the stick trembling gave {downs(game, 1)} presses")
            # A: a click on the plane.
            until_written(game, lambda: pad.tap("a"), r" up Form1 \d+ \d+ 1$", "A", times=2)
            # Start pauses and resumes.
            pad.tap("start")
            check(wait_for(lambda: dimmed(d, fid, True)), "the pad's Start did not pause")
            pad.tap("start")
            check(wait_for(lambda: dimmed(d, fid, False)), "the pad's Start did not resume")
            pad.send("detach")
            close(args, d, fid)
            check(ended(game, "the play field was closed") == 0, f"no clean exit: {game.errors()}")
        finally:
            game.stop()
    lines = recorded(mine)
    clicks = [l for l in lines if re.search(r" down Form1 \d+ \d+ 1$", l)]
    check_bombs(args, mine, clicks[-1:])
    end, differences = replay_in_driver(sim_of(args), args.assets, mine)
    check(end["ended"] is True, "the end line does not say the run ended")
    check(not differences, "the driver's replay differs from the end line:\n  " + "\n  ".join(differences))


def whites(shot, box):
    return count(shot, WHITE, box)


def marks_over_the_windows(args, work):
    with desktop(work) as xs:
        d = xs.display
        game = Game(args.tarvik, os.path.join(work, "run"), d)
        try:
            title = wait_window(d, "TARVIK", game)[0]
            # The keys, in white on a dark box along the title's foot.
            shot = e2e.wait_shot(d, title, lambda s: whites(s, (200, 697, 809, 727)) > 300,
                                 "no keys along the title's foot")
            fid = e2e.start_play(d, game, key="Return")
            check(wait_for(lambda: whites(screenshot(d, fid), (0, 700, 1280, 768)) < 50),
                  "the title's keys are on the play field")
            # Paused, M: "SOUND OFF" above the pause line, and a small mark in the corner; the
            # notice goes by itself while the game sleeps paused, the mark stays.
            e2e.press(d, fid, "p")
            check(wait_for(lambda: dimmed(d, fid, True)), "P did not pause")
            e2e.press(d, fid, "m")
            notice = (300, 230, 980, 300)
            corner = (1100, 740, 1280, 768)
            e2e.wait_shot(d, fid, lambda s: whites(s, notice) > 500 and whites(s, corner) > 50,
                          "no notice and mark after M")
            e2e.wait_shot(d, fid, lambda s: whites(s, notice) == 0 and whites(s, corner) > 50,
                          "the notice did not go while paused, or the mark went with it")
            e2e.press(d, fid, "m")
            e2e.wait_shot(d, fid, lambda s: whites(s, corner) == 0, "the mark stays with the sound on")
            # Full screen and paused: the border is dimmed with the field.
            e2e.press(d, fid, "F11")
            e2e.wait_shot(d, fid, lambda s: s[0] == 1920 and count(s, DIM_SEA, (0, 0, 50, 1080)) == 50 * 1080,
                          "the border is not dimmed with the paused field at full screen")
            e2e.press(d, fid, "p")
            e2e.wait_shot(d, fid, lambda s: count(s, SEA, (0, 0, 50, 1080)) == 50 * 1080,
                          "the border is not the sea again once play goes on")
            close(args, d, fid)
            check(ended(game, "the play field was closed") == 0, f"no clean exit: {game.errors()}")
        finally:
            game.stop()
        # A replay's mark, at its speed, in the bottom-left corner; no keys on its title. One
        # replay stays on its title, the other on the play field, long enough to be looked at
        # (a window that goes while it is being looked at would hold the look up).
        for name, body, window, mark in (
                ("title", "100000 close Form1\n", "TARVIK", (0, 697, 250, 727)),
                ("field", "300 down Form11 516 668 1\n340 up Form11 516 668 1\n100000 close Form1\n", "Form1",
                 (0, 738, 250, 768))):
            recording = os.path.join(work, name + ".script")
            with open(recording, "w") as f:
                f.write("# best score at load: 0\n" + body)
            game = Game(args.tarvik, os.path.join(work, name), d, args=["--replay", recording, "--speed", "2"])
            try:
                wid = wait_window(d, window, game)[0]
                shot = e2e.wait_shot(d, wid, lambda s: whites(s, mark) > 200, f"no replay mark on the {name}")
                if name == "title":
                    check(whites(shot, (300, 697, 700, 727)) == 0, "the title's keys show in a replay")
            finally:
                game.stop()

if __name__ == "__main__":
    sys.exit(e2e.main({f.__name__: f for f in (keys_steer_and_bomb, pad_steers_bombs_and_pauses, marks_over_the_windows)},
             tools=("Xvfb", "xdotool", "xwininfo", "import", "openbox")))
