#!/usr/bin/python3
"""End-to-end tests of the real game: its own Xvfb, real X input, a fresh HOME.

    e2e.py CASE --tarvik PATH --xclose PATH --assets DIR

Cases: start_and_close, close_title, missing_picture[_no_box], no_display, no_font[_no_box],
terminate_during_play, small_screen, command_line.
Exit 0: passed; 77: a tool is missing (skipped); anything else: failed.
"""
import argparse
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
SEA = (0, 192, 192)
HUD_BLUE = (0, 0, 255)
START = (516, 668)  # the middle of 開始 on the title window

# How long a case waits for a state (a window up, a picture drawn, the game ended) before it
# calls it a fault. Under the sanitizers on a busy two-core machine, what takes milliseconds
# on an idle one can take seconds: this is a bound that only a real fault reaches, never a
# measure of speed. A case never waits a fixed time for a state: it looks until it is there.
PATIENCE = 30.0


class Failure(Exception):
    pass


def check(cond, message):
    if not cond:
        raise Failure(message)


def end_process(proc):
    """Asks a helper process (an X server, a window manager) to end; kills it after 5 s."""
    proc.terminate()
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class Xvfb:
    """An X server of our own on a free display number (never assumes :99). It never resets:
    a server that resets as its last client leaves refuses a game that connects just then."""

    def __init__(self, width=1920, height=1080, core_fonts=True):
        self.size = f"{width}x{height}x24"
        # Without core fonts (a fresh Debian has none but the server's built-in two), SDL
        # cannot put up its message box.
        self.font_path = [] if core_fonts else ["-fp", "built-ins"]

    def __enter__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", self.size, "-nolisten", "tcp", "-noreset"] + self.font_path,
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        deadline = time.monotonic() + PATIENCE
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            ready, _, _ = select.select([r], [], [], max(left, 0))
            if not ready:
                self.proc.kill()
                raise Failure(f"Xvfb did not start within {PATIENCE:.0f} s")
            chunk = os.read(r, 16)
            if not chunk:
                raise Failure("Xvfb ended at start-up")
            number += chunk
        os.close(r)
        self.display = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        end_process(self.proc)


class Game:
    """The real program with a fresh HOME, data and configuration folder, silent sound."""

    def __init__(self, exe, workdir, display=None, extra_env=None, args=()):
        self.home = os.path.join(workdir, "home")
        self.data = os.path.join(workdir, "data")
        self.config = os.path.join(workdir, "config")
        os.makedirs(self.home, exist_ok=True)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                            "HOME")}
        env.update(HOME=self.home, XDG_DATA_HOME=self.data, XDG_CONFIG_HOME=self.config, SDL_AUDIODRIVER="dummy")
        if display:
            env["DISPLAY"] = display
        env.update(extra_env or {})
        self.env = env
        self.stderr_path = os.path.join(workdir, "stderr.txt")
        self.stderr = open(self.stderr_path, "wb")
        self.proc = subprocess.Popen([exe, *args], env=env, stdout=subprocess.DEVNULL, stderr=self.stderr)

    def wait(self, timeout=PATIENCE):
        """The exit status once the game has ended, None if it still runs after `timeout` s."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def errors(self):
        self.stderr.flush()
        with open(self.stderr_path, "rb") as f:
            return f.read().decode(errors="replace")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.stderr.close()

    @property
    def hiscore_file(self):
        return os.path.join(self.data, "tarvik", "tarvik.ini")

    @property
    def settings_file(self):
        return os.path.join(self.config, "tarvik", "settings.conf")

    def settings(self):
        """The settings file as a dict, {} when there is none."""
        try:
            with open(self.settings_file) as f:
                return dict(line.strip().split("=", 1) for line in f if "=" in line)
        except FileNotFoundError:
            return {}

    @property
    def last_run(self):
        return os.path.join(self.data, "tarvik", "last-run.script")

    @property
    def best_run(self):
        return os.path.join(self.data, "tarvik", "best-run.script")


class WindowManager:
    """openbox on the display: frames, focus, minimising and full screen as on a desktop."""

    def __init__(self, display, home):
        self.display, self.home = display, home

    def __enter__(self):
        os.makedirs(self.home, exist_ok=True)
        env = dict(os.environ, DISPLAY=self.display, HOME=self.home)
        self.proc = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + PATIENCE
        while "window id" not in x(self.display, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check_rc=False).decode():
            if self.proc.poll() is not None or time.monotonic() > deadline:
                self.__exit__()
                raise Failure("openbox did not come up")
            time.sleep(0.05)
        return self

    def __exit__(self, *exc):
        end_process(self.proc)


# What a replay in the driver must reach of a recording's end line: all but the sounds (the real
# device's timing differs) and the best score's writes.
COMPARED = ("t", "vars", "windows", "sprites", "labels", "timers", "ended")


def replay_in_driver(sim, assets, recording):
    """Plays a recording of the real game in tarvik-sim from the best score its header says the
    run read, and compares the driver's last dump with the recording's end line, field by field.
    Returns (the end line's state, a list of the differences); raises Failure when the recording
    or the driver fails."""
    with open(recording) as f:
        lines = f.read().splitlines()
    best = [l for l in lines if l.startswith("# best score at load: ")]
    ends = [l for l in lines if l.startswith("# end ")]
    check(len(best) == 1, f"{recording}: {len(best)} best-score lines in the header")
    check(len(ends) == 1 and lines[-1] == ends[0], f"{recording}: the end line is not its last line")
    end = json.loads(ends[0][len("# end "):])
    cmd = [sim, "--assets", assets, "--hiscore", best[0].split(": ", 1)[1], recording]
    if not end["ended"]:
        # A run stopped without its end: the state at the end line's time is asked for.
        with open(recording) as f:
            text = f.read()
        cmd = cmd[:-1]
        run = subprocess.run(cmd, input=text + f"{end['t']} dump\n", capture_output=True, text=True, timeout=120)
    else:
        run = subprocess.run(cmd, capture_output=True, text=True, timeout=120)
    check(run.returncode == 0, f"tarvik-sim on {recording}: status {run.returncode}: {run.stderr.strip()}")
    dumps = run.stdout.splitlines()
    check(dumps, f"tarvik-sim printed nothing for {recording}")
    last = json.loads(dumps[-1])
    differences = []
    for key in COMPARED:
        if key in ("vars", "windows", "sprites", "labels", "timers"):
            for name in end[key]:
                if end[key][name] != last[key].get(name):
                    differences.append(f"{key}.{name}: recorded {end[key][name]}, replayed {last[key].get(name)}")
        elif end[key] != last[key]:
            differences.append(f"{key}: recorded {end[key]}, replayed {last[key]}")
    return end, differences


def x(display, *args, check_rc=True):
    out = subprocess.run(list(args), env=dict(os.environ, DISPLAY=display), capture_output=True, timeout=PATIENCE)
    if check_rc and out.returncode != 0:
        raise Failure(f"{args[0]} failed: {out.stderr.decode(errors='replace').strip()}")
    return out.stdout


def find_window(display, name):
    """(id, width, height) of a viewable window called `name`, or None. The title and
    game-over windows share their caption, so every window of that name is looked at."""
    env = dict(os.environ, DISPLAY=display)
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True, text=True).stdout
    ids = re.findall(r'^\s*(0x[0-9a-f]+) "' + re.escape(name) + '": ', tree, re.M)
    for wid in ids:
        out = subprocess.run(["xwininfo", "-id", wid], env=env, capture_output=True, text=True)
        if out.returncode != 0 or "IsViewable" not in out.stdout:
            continue
        info = {}
        for line in out.stdout.splitlines():
            key, _, value = line.strip().partition(":")
            info[key.strip()] = value.strip()
        return wid, int(info["Width"]), int(info["Height"])
    return None


def viewable(display, wid):
    """Whether the window `wid` is still on the screen."""
    out = subprocess.run(["xwininfo", "-id", wid], env=dict(os.environ, DISPLAY=display), capture_output=True,
                         text=True)
    return out.returncode == 0 and "IsViewable" in out.stdout


def wait_for(probe, timeout=PATIENCE, interval=0.05):
    """What `probe` gives once it gives something true, or that false value after `timeout`
    seconds. A probe that fails (a window not yet back on the screen, a picture not yet drawn)
    counts as nothing yet."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            got = probe()
        except Failure:
            got = None
        if got or time.monotonic() > deadline:
            return got
        time.sleep(interval)


# A game left alone is over once its fifth plane is shot down: about a minute of play, more on a
# slow machine (a stall counts for at most 250 ms, so the game's clock falls behind the wall's).
GAME_OVER_WITHIN = 300.0


def game_over_window(display, game, timeout=GAME_OVER_WITHIN):
    """The game-over window's id once it is up (at its own size), while the play field plays on;
    fails at once when the game ends first."""
    found = []

    def up():
        w = find_window(display, "TARVIK")
        if w and w[1:] == (1031, 726):
            found.append(w[0])
        return bool(found) or game.proc.poll() is not None
    wait_for(up, timeout=timeout)
    check(found, f"no game-over window ({game.proc.poll()}): {game.errors()}")
    return found[0]


def wait_window(display, name, game=None, timeout=PATIENCE):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = find_window(display, name)
        if found:
            return found
        if game and game.proc.poll() is not None:
            raise Failure(f"the game ended ({game.proc.returncode}) before \"{name}\" showed: {game.errors()}")
        time.sleep(0.02)
    raise Failure(f"no window \"{name}\" within {timeout} s")


def wait_shot(display, wid, shows, what, timeout=PATIENCE):
    """The first screenshot of the window for which `shows(shot)` holds; a Failure saying `what`
    is not to be seen when none does within `timeout` seconds. The last screenshot is kept on
    the Failure (`shot`) for the message."""
    last = [None]

    def probe():
        last[0] = screenshot(display, wid)
        return last[0] if shows(last[0]) else None

    shot = wait_for(probe, timeout)
    if not shot:
        e = Failure(f"{what} (looked for {timeout:.0f} s)")
        e.shot = last[0]
        raise e
    return shot


def screenshot(display, wid):
    """The window's pixels as (width, height, bytes RGB)."""
    ppm = x(display, "import", "-silent", "-window", wid, "-depth", "8", "ppm:-")
    # P6 header: magic, width, height, maxval, each followed by white space.
    fields, pos = [], 0
    while len(fields) < 4:
        while ppm[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not ppm[pos:pos + 1].isspace():
            pos += 1
        fields.append(ppm[start:pos])
    check(fields[0] == b"P6" and fields[3] == b"255", "unexpected screenshot format")
    return int(fields[1]), int(fields[2]), ppm[pos + 1:]


def count(shot, colour, box=None):
    w, h, px = shot
    x0, y0, x1, y1 = box or (0, 0, w, h)
    target = bytes(colour)
    n = 0
    for yy in range(y0, y1):
        row = px[(yy * w + x0) * 3:(yy * w + x1) * 3]
        n += sum(1 for i in range(0, len(row), 3) if row[i:i + 3] == target)
    return n


def click(display, wid, cx, cy, button=1):
    x(display, "xdotool", "mousemove", "--window", wid, str(cx), str(cy), "click", str(button))


def close(args, display, wid):
    x(display, args.xclose, wid)


def press(display, wid, *keys):
    """Keys typed into a window, as the player would: the window is made active first."""
    x(display, "xdotool", "windowactivate", "--sync", wid)
    x(display, "xdotool", "key", "--clearmodifiers", *keys)


def start_play(display, game, key=None, activate=False, at=START):
    """Presses Start on the title window, with a click at `at` or the key `key`, and gives the
    play field's window id once it is up (at once if it is up already). On a busy machine an
    input that comes as the title is being mapped can be lost (and a window manager handing the
    new window the focus may take a click for itself): while the title is still up and no play
    field has come, Start is pressed again, a little later each time, until PATIENCE runs out."""
    deadline = time.monotonic() + PATIENCE
    wait = 2.0
    while True:
        field = find_window(display, "Form1")
        if field:
            return field[0]
        check(game.proc.poll() is None, f"the game ended ({game.proc.returncode}) before play: {game.errors()}")
        check(time.monotonic() < deadline, f"no play field within {PATIENCE:.0f} s of Start")
        title = find_window(display, "TARVIK")
        if title is None:  # not up yet, or Start taken and the play field on its way
            time.sleep(0.02)
            continue
        if activate:
            x(display, "xdotool", "windowactivate", "--sync", title[0], check_rc=False)
        try:
            if key:
                press(display, title[0], key)
            else:
                click(display, title[0], *at)
        except Failure:  # the title went as it was pressed
            continue
        try:
            return wait_window(display, "Form1", game, timeout=min(wait, max(deadline - time.monotonic(), 0.1)))[0]
        except Failure:
            wait *= 2


SCORE_LABEL = (16, 16, 400, 72)  # where the play field's score text is drawn (left, top, right, bottom)


def wait_points(display, fid, points):
    """Waits until the score on the play field's HUD has changed `points` times since it was
    first seen: that many points scored at least, whatever the machine's pace. Play must be on."""
    x0, y0, x1, y1 = SCORE_LABEL

    def label():
        w, _, px = screenshot(display, fid)
        return b"".join(px[(yy * w + x0) * 3:(yy * w + x1) * 3] for yy in range(y0, y1))
    seen = wait_for(lambda: (lambda text: text if bytes(HUD_BLUE) in text else None)(label()))
    check(seen, "no score on the HUD")
    changes = 0
    deadline = time.monotonic() + PATIENCE
    while changes < points:
        check(time.monotonic() < deadline, f"the score changed only {changes} times in {PATIENCE:.0f} s")
        now = label()
        if now != seen:
            changes, seen = changes + 1, now
        else:
            time.sleep(0.02)


def ended(game, what):
    """The game's exit status once it has ended (after `what`); a Failure if it still runs after
    PATIENCE seconds."""
    rc = game.wait()
    check(rc is not None, f"the game still runs {PATIENCE:.0f} s after {what}")
    return rc


# ---------------------------------------------------------------- cases

def start_and_close(args, work):
    """Title up at its size; a real click on Start shows the play field with the sea and
    the blue HUD; closing the play field ends the game at once and keeps the best score."""
    with Xvfb() as xs:
        game = Game(args.tarvik, work, xs.display)
        try:
            _, w, h = wait_window(xs.display, "TARVIK", game)
            check((w, h) == (1009, 727), f"title window is {w} x {h}, not 1009 x 727")
            fid = start_play(xs.display, game)  # a click in the middle of 開始 (456..577, 640..697)
            _, w, h = find_window(xs.display, "Form1")
            check((w, h) == (1280, 768), f"play field is {w} x {h}, not 1280 x 768")
            check(find_window(xs.display, "TARVIK") is None, "the title window is still up after Start")
            # Drawn: the sea, and the HUD with its texts.
            try:
                shot = wait_shot(xs.display, fid, lambda s: count(s, SEA) > 1280 * 768 // 4
                                 and count(s, HUD_BLUE, (0, 0, 1280, 80)) > 2000, "no sea and HUD on the play field")
            except Failure as e:
                s = e.shot
                if s is None:
                    raise
                raise Failure(f"{e}: {count(s, SEA)} sea-coloured pixels, "
                              f"{count(s, HUD_BLUE, (0, 0, 1280, 80))} blue HUD pixels at the top") from None
            check(shot[:2] == (1280, 768), f"screenshot is {shot[0]} x {shot[1]}")
            check(count(shot, HUD_BLUE, (0, 100, 1280, 768)) == 0, "HUD blue below the HUD")
            check(not os.path.exists(game.hiscore_file), "the best score was written before the game ended")
            close(args, xs.display, fid)
            rc = ended(game, "the play field was closed")
            check(rc == 0, f"exit status {rc} after closing the play field: {game.errors()}")
            check(os.path.isfile(game.hiscore_file), f"no hi-score file at {game.hiscore_file}")
            with open(game.hiscore_file) as f:
                text = f.read()
            check("[SECTION]" in text and "KEY=" in text, f"hi-score file holds {text!r}")
        finally:
            game.stop()


def close_title(args, work):
    """Closing the title window ends the game with status 0."""
    with Xvfb() as xs:
        game = Game(args.tarvik, work, xs.display)
        try:
            wid, _, _ = wait_window(xs.display, "TARVIK", game)
            close(args, xs.display, wid)
            rc = ended(game, "the title window was closed")
            check(rc == 0, f"exit status {rc} after closing the title window: {game.errors()}")
        finally:
            game.stop()


def installed_copy(args, work, remove=None):
    """The game laid out as installed under work/prefix, optionally without one picture."""
    prefix = os.path.join(work, "prefix")
    os.makedirs(os.path.join(prefix, "bin"))
    exe = os.path.join(prefix, "bin", "tarvik")
    shutil.copy2(args.tarvik, exe)
    shutil.copytree(args.assets, os.path.join(prefix, "share", "tarvik"),
                    ignore=shutil.ignore_patterns("src", "*.md", "*.sh"))
    if remove:
        os.remove(os.path.join(prefix, "share", "tarvik", "pictures", remove))
    return exe


# What stops the game before its title shows, and what stderr must then say. Each cause is
# tried with a message box that can show (closed as the player would) and with none: no
# core fonts and no zenity, as on a fresh Debian. Without a box the stderr line and the
# exit status are the same, at once.
GONE_PICTURE = "form9_1.gif"  # a burst frame: checked at start, though only used much later
START_ERRORS = {
    "missing_picture": ("picture", [GONE_PICTURE]),
    "no_font": ("font", ["IPAPGothic", "開始"]),
}


def start_error(args, work, cause, box):
    said = START_ERRORS[cause][1]
    exe, env = args.tarvik, {}
    if START_ERRORS[cause][0] == "picture":
        exe = installed_copy(args, work, remove=GONE_PICTURE)
    else:
        conf = os.path.join(work, "no-fonts.conf")
        with open(conf, "w") as f:
            f.write("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n")
        env["FONTCONFIG_FILE"] = conf
    if not box:
        empty = os.path.join(work, "empty-bin")
        os.makedirs(empty)
        env["PATH"] = empty  # no zenity to fall back on
    with Xvfb(core_fonts=box) as xs:
        game = Game(exe, work, xs.display, env)
        try:
            if box:
                wid, _, _ = wait_window(xs.display, "TARVIK: error", game)
                check(find_window(xs.display, "TARVIK") is None, "the title window opened despite the error")
                close(args, xs.display, wid)
            rc = ended(game, "its error" + (" message was closed" if box else ""))
            check(rc > 0, f"exit status {rc} after a {cause} error: {game.errors()}")
            err = game.errors()
            for words in said:
                check(words in err, f"stderr does not say {words}: {err!r}")
            check(not os.path.exists(game.hiscore_file), "a hi-score file was written")
        finally:
            game.stop()


def no_display(args, work):
    """No display: a clear message and a non-zero exit, at once."""
    game = Game(args.tarvik, work, display=None)
    try:
        rc = ended(game, "starting without a display")
        check(rc != 0, "exit status 0 without a display")
        err = game.errors()
        check("tarvik: cannot open the display" in err, f"stderr: {err!r}")
    finally:
        game.stop()


def terminate_during_play(args, work):
    """Told to stop from outside: a terminate (as at a session's end), an interrupt (Ctrl-C
    in the terminal it was started from) or a hang-up (that terminal closed). The windows
    close as the player would close them: during play the best score is kept, and the
    program ends with status 0."""
    cases = [(signal.SIGTERM, True), (signal.SIGINT, True), (signal.SIGHUP, True), (signal.SIGHUP, False)]
    with Xvfb() as xs:
        for sig, playing in cases:
            where = "during play" if playing else "at the title"
            case_work = os.path.join(work, f"{sig.name}-{'play' if playing else 'title'}")
            os.makedirs(case_work)
            game = Game(args.tarvik, case_work, xs.display)
            try:
                wait_window(xs.display, "TARVIK", game)
                if playing:
                    start_play(xs.display, game)  # the play field up: play is on
                game.proc.send_signal(sig)
                rc = ended(game, f"{sig.name} {where}")
                check(rc == 0, f"exit status {rc} after {sig.name} {where}: {game.errors()}")
                check(os.path.isfile(game.hiscore_file) == playing,
                      f"after {sig.name} {where}: best score file {'missing' if playing else 'written'}")
            finally:
                game.stop()


def small_screen(args, work):
    """On a screen smaller than the windows they open scaled down, aspect kept, and a
    click lands where the player sees the button."""
    sw, sh = 1024, 600
    with Xvfb(sw, sh) as xs:
        game = Game(args.tarvik, work, xs.display)
        try:
            wid, w, h = wait_window(xs.display, "TARVIK", game)
            check(w < sw and h < sh, f"title window {w} x {h} does not fit the {sw} x {sh} screen")
            check(abs(w / h - 1009 / 727) < 0.01, f"title window {w} x {h} lost its aspect")
            s = w / 1009
            # The button face (light grey) is where the scaled design puts it.
            cx, cy = int(516 * s), int(668 * s)

            def face(shot):
                i = (cy * shot[0] + cx) * 3
                return tuple(shot[2][i:i + 3])

            try:  # the first picture may follow the mapping
                wait_shot(xs.display, wid, lambda s: all(abs(a - b) <= 24 for a, b in zip(face(s), (212, 208, 200))),
                          "no button face")
            except Failure as e:
                raise Failure(f"{e} at the scaled place ({cx}, {cy}): {e.shot and face(e.shot)}") from None
            fid = start_play(xs.display, game, at=(cx, cy))  # where the player sees it
            _, fw, fh = wait_window(xs.display, "Form1", game)
            check(fw < sw and fh < sh, f"play field {fw} x {fh} does not fit the screen")
            check(abs(fw / fh - 1280 / 768) < 0.01, f"play field {fw} x {fh} lost its aspect")
            wait_shot(xs.display, fid, lambda s: count(s, HUD_BLUE, (0, 0, fw, fh // 8)) > 300,
                      "no blue HUD on the scaled play field")
            close(args, xs.display, fid)
            rc = ended(game, "the scaled play field was closed")
            check(rc == 0, f"exit status {rc} after closing the scaled play field")
        finally:
            game.stop()


def command_line(args, work):
    """--help and --version answer on stdout with status 0, an unknown option or a stray argument
    is told on stderr with the usage line and status 2: all at once, before any window (there is
    no display here, which would end the game with status 1)."""
    usage = ("Usage: tarvik [--help] [--version] [--record FILE] [--replay FILE|last|best|1-10] [--speed 1|2|4]"
             " [--scores]\n")
    cases = [
        (["--help"], 0, usage, ""),
        (["--version"], 0, None, ""),
        (["--bogus"], 2, "", "tarvik: unknown option '--bogus'\n" + usage),
        (["--help=please"], 2, "", "tarvik: option '--help' takes no value\n" + usage),
        (["more.txt"], 2, "", "tarvik: unexpected argument 'more.txt'\n" + usage),
    ]
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env.update(HOME=os.path.join(work, "home"), XDG_DATA_HOME=os.path.join(work, "data"),
               XDG_CONFIG_HOME=os.path.join(work, "config"))
    for argv, status, out, err in cases:
        r = subprocess.run([args.tarvik, *argv], env=env, capture_output=True, text=True, timeout=PATIENCE)
        check(r.returncode == status, f"{argv}: exit status {r.returncode}, not {status}: {r.stderr!r}")
        if out is None:
            check(re.fullmatch(r"tarvik \d+\.\d+\.\d+\n", r.stdout), f"{argv}: stdout {r.stdout!r}")
        else:
            check(r.stdout.startswith(out) and (out or not r.stdout), f"{argv}: stdout {r.stdout!r}")
        check(r.stderr == err, f"{argv}: stderr {r.stderr!r}")
    for folder in ("data", "config"):
        check(not os.path.exists(os.path.join(work, folder)), f"the command line alone made {folder}/")


CASES = {f.__name__: f for f in (start_and_close, close_title, no_display, terminate_during_play, small_screen,
                                 command_line)}
for _cause in START_ERRORS:
    CASES[_cause] = lambda args, work, c=_cause: start_error(args, work, c, box=True)
    CASES[_cause + "_no_box"] = lambda args, work, c=_cause: start_error(args, work, c, box=False)


class Skip(Exception):
    """A case that cannot run on this machine (it says why): reported as skipped."""


def main(cases=None, tools=("Xvfb", "xdotool", "xwininfo", "import"), prefix="tarvik-e2e-"):
    """Runs the case named on the command line, from `cases` (default: this file's); `--list`
    prints the cases' names, a line each."""
    cases = cases or CASES
    if sys.argv[1:] == ["--list"]:
        print("\n".join(cases))
        return 0
    p = argparse.ArgumentParser()
    p.add_argument("case", choices=sorted(cases))
    p.add_argument("--tarvik", required=True)
    p.add_argument("--xclose", required=True)
    p.add_argument("--assets", required=True)
    args = p.parse_args()
    needs = list(tools) if args.case not in ("no_display", "command_line") else []
    missing = [t for t in needs if shutil.which(t) is None]
    if missing:
        print("skipped: missing " + ", ".join(missing))
        return SKIP
    with tempfile.TemporaryDirectory(prefix=prefix) as work:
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
