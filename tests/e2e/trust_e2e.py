#!/usr/bin/python3
"""End-to-end tests of what the game may write and read, and of how a run ends, with the real game
under Xvfb: one table of rows, each a case of its own.

    trust_e2e.py ROW --tarvik PATH --xclose PATH --assets DIR
    trust_e2e.py --list                      the rows, one a line (CTest makes a test of each)

A row is a name, what it checks (its docstring) and a function of (args, work); add one by
writing the function and putting it in ROWS. A row that cannot run here (a device node needs
root) raises Skip with the reason. Rows that need root for a part of their check say so.

Exit 0: passed; 77: skipped (a tool missing, or the reason printed); anything else: failed.
"""
import glob
import json
import os
import shutil
import signal
import socket
import stat
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import (HUD_BLUE, Failure, Skip, Game, WindowManager, Xvfb, check, close, count,  # noqa: E402
                 find_window, installed_copy, replay_in_driver, screenshot, wait_window, x)

START = (516, 668)
SEA = (10, 700)  # the open sea at the foot of the play field
TOOLS = ("Xvfb", "xdotool", "xwininfo", "import")


def root():
    return os.geteuid() == 0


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


def play_and_close(xs, game, args):
    """A short game: Start, the play field up, closed as the player would; status 0."""
    fid = start(xs.display, game)
    close(args, xs.display, fid)
    rc = game.wait(30)
    check(rc == 0, f"exit status {rc} after closing the play field: {game.errors()}")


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
    return e2e.game_over_window(display, game)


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


def steer_recorded(display, fid, path, game):
    """A right press over the open sea, until the recording under way for `path` holds it: on a
    busy machine a click that comes as the play field is mapped can be lost."""
    deadline = time.monotonic() + 120.0
    while True:
        x(display, "xdotool", "mousemove", "--window", fid, *map(str, SEA), "click", "3")
        try:
            wait_for("the steer in the recording", lambda: in_recording(path, " down Form1 10 700 2"),
                     timeout=10.0, game=game)
            return
        except Failure:
            if time.monotonic() > deadline or game.proc.poll() is not None:
                raise


def muted_by_m(display, game, window=None):
    """Presses M and waits until the settings say the sound is off: once they do, every key given
    before it has reached the game too."""
    if window:
        x(display, "xdotool", "key", "--window", window, "m")
    else:
        x(display, "xdotool", "key", "m")
    wait_for("M taken (muted=1 in settings.conf)", lambda: game.settings().get("muted") == "1", game=game)


def snapshot(path):
    """What lies at `path`, without following a link: its kind, its link text or contents, its
    inode; None for nothing."""
    try:
        st = os.lstat(path)
    except FileNotFoundError:
        return None
    if stat.S_ISLNK(st.st_mode):
        return ("link", os.readlink(path), st.st_ino)
    if stat.S_ISREG(st.st_mode):
        with open(path, "rb") as f:
            return ("file", f.read(), st.st_ino)
    return (stat.S_IFMT(st.st_mode), st.st_rdev, st.st_ino)


def folder_listing(folder):
    """Every name under `folder` with what lies there."""
    out = {}
    for base, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(base, name)
            out[os.path.relpath(path, folder)] = snapshot(path)
    return out


def refused_before_any_window(args, work, xs, target, said, extra=()):
    """`tarvik --record TARGET`: status 2 before any window opens, one line on stderr that names
    the file and says `said`, and nothing under `work` changed (the target, the game's files,
    no file begun)."""
    before = folder_listing(work)
    game = Game(args.tarvik, os.path.join(work, "run"), xs.display, args=["--record", target, *extra])
    try:
        deadline = time.monotonic() + 60
        while game.proc.poll() is None and time.monotonic() < deadline:
            check(find_window(xs.display, "TARVIK") is None, f"--record {target}: a window opened")
            time.sleep(0.05)
        rc = game.wait(30)
        err = game.errors()
        check(rc == 2, f"--record {target}: exit status {rc}, not 2: {err!r}")
        check(err.startswith(f"tarvik: cannot record to {target}: ") and said in err and err.count("\n") == 1,
              f"--record {target}: stderr {err!r}")
    finally:
        game.stop()
    after = folder_listing(work)
    for name in ("run", "run/home", "run/stderr.txt"):
        after.pop(name, None)
        before.pop(name, None)
    changed = sorted(n for n in set(before) | set(after) if before.get(n) != after.get(n))
    check(not changed, f"--record {target} changed what lies in {changed}")


def game_files(work):
    """The game's own files in the folders Game gives it, made with contents of their own."""
    data = os.path.join(work, "run", "data", "tarvik")
    config = os.path.join(work, "run", "config", "tarvik")
    files = {"tarvik.ini": os.path.join(data, "tarvik.ini"),
             "settings.conf": os.path.join(config, "settings.conf"),
             "last-run.script": os.path.join(data, "last-run.script"),
             "best-run.script": os.path.join(data, "best-run.script")}
    for name, path in files.items():
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("[SECTION]\nKEY= 500\n" if name == "tarvik.ini" else f"the player's {name}\n")
    return files


# ---------------------------------------------------------------- --record FILE

def record_accepted(args, work, make):
    """`--record FILE` on a file the player may name: the game plays, and FILE ends as the run's
    recording, the same as the data folder's last run."""
    target = os.path.join(work, "mine.script")
    make(target)
    with Xvfb() as xs:
        game = Game(args.tarvik, os.path.join(work, "run"), xs.display, args=["--record", target])
        try:
            play_and_close(xs, game, args)
        finally:
            game.stop()
    with open(target) as f:
        text = f.read()
    check(text.startswith("# TARVIK: one run of the game") and "\n# end {" in text, f"{target} holds {text[:200]!r}")
    with open(game.last_run) as f:
        check(f.read() == text, "the recording asked for differs from the last run's")
    check(not [n for n in os.listdir(work) if ".tmp-" in n], "a temporary file was left beside the recording")


def record_missing_file(args, work):
    """A file that is not there yet is made (a control: it must not be refused)."""
    record_accepted(args, work, lambda path: None)


def record_regular_file(args, work):
    """A regular file of the player's is replaced by the recording (a control)."""
    def make(path):
        with open(path, "w") as f:
            f.write("an older recording\n")
    record_accepted(args, work, make)


def record_refused(args, work, make, said):
    target = os.path.join(work, "target")
    make(target)
    with Xvfb() as xs:
        refused_before_any_window(args, work, xs, target, said)


def record_folder(args, work):
    """An existing folder (no trailing slash) is refused at once, not after a whole game."""
    record_refused(args, work, os.mkdir, "a folder, not a file")


def record_fifo(args, work):
    """A FIFO is refused and stays a FIFO."""
    record_refused(args, work, os.mkfifo, "a FIFO, not a regular file")


def record_socket(args, work):
    """A socket is refused and stays a socket."""
    def make(path):
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.bind(path)
        s.close()
    record_refused(args, work, make, "a socket, not a regular file")


def record_device_node(args, work):
    """A device node (the null device, made with mknod) is refused and stays a device."""
    if not root():
        raise Skip("making a device node with mknod needs root")
    record_refused(args, work, lambda p: os.mknod(p, 0o666 | stat.S_IFCHR, os.makedev(1, 3)),
                   "a device, not a regular file")


def record_symlink(args, work):
    """A symbolic link is refused, whatever it names (here a regular file of the player's): the
    link and the file it names stay as they were."""
    def make(path):
        with open(os.path.join(work, "elsewhere.script"), "w") as f:
            f.write("the player's file\n")
        os.symlink("elsewhere.script", path)
    record_refused(args, work, make, "a symbolic link; name the file itself")


def record_games_own(args, work, name, what):
    """One of the game's own files as FILE: refused by its path, through a link to it, and by
    another spelling of its path; it stays byte for byte."""
    files = game_files(work)
    path = files[name]
    folder, base = os.path.split(path)
    link = os.path.join(work, "link-to-" + name)
    os.symlink(path, link)
    spelled = os.path.join(folder, "..", os.path.basename(folder), ".", base)
    with Xvfb() as xs:
        for target, said in ((path, f"that is the game's {what}"), (link, f"that is the game's {what}"),
                             (spelled, f"that is the game's {what}")):
            refused_before_any_window(args, work, xs, target, said)


def record_tarvik_ini(args, work):
    """The best score's file: tarvik.ini."""
    record_games_own(args, work, "tarvik.ini", "best-score file")


def record_settings_conf(args, work):
    """The settings: settings.conf."""
    record_games_own(args, work, "settings.conf", "settings file")


def record_last_run(args, work):
    """The last game's recording: last-run.script."""
    record_games_own(args, work, "last-run.script", "recording of the last game")


def record_best_run(args, work):
    """The best game's recording: best-run.script."""
    record_games_own(args, work, "best-run.script", "recording of the best game")


# ---------------------------------------------------------------- the settings file

def settings_link(args, work, target, game_exe=None, game_args=()):
    """settings.conf a link to `target`; a short game closed, so that the settings are written."""
    settings = os.path.join(work, "run", "config", "tarvik", "settings.conf")
    os.makedirs(os.path.dirname(settings))
    os.symlink(target, settings)
    with Xvfb() as xs:
        game = Game(game_exe or args.tarvik, os.path.join(work, "run"), xs.display, args=list(game_args))
        try:
            play_and_close(xs, game, args)
            err = game.errors()
        finally:
            game.stop()
    check(os.readlink(settings) == target, f"the link now names {os.readlink(settings)!r}")
    check(os.listdir(os.path.dirname(settings)) == ["settings.conf"], "something was left beside the settings")
    return settings, err


def settings_link_to_a_device(args, work):
    """settings.conf a link to a device node of the player's (the null device, made with mknod):
    the write is refused with one line on stderr, and the node stays a device."""
    if not root():
        raise Skip("making a device node with mknod needs root")
    node = os.path.join(work, "node")
    os.mknod(node, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
    before = snapshot(node)
    settings, err = settings_link(args, work, node)
    check(snapshot(node) == before, f"the device node was replaced: {snapshot(node)}")
    check(err == f"tarvik: cannot write {settings}: a device, not a regular file\n", f"stderr: {err!r}")


def settings_link_to_dev_null(args, work):
    """settings.conf a link to /dev/null, the player's way to keep no settings: no line on stderr,
    the link stays, /dev/null stays the system's node. As root the game runs in a mount namespace
    of its own where /dev/null is a mount point, so that a game that still tried to replace it
    would fail instead of replacing the machine's."""
    exe, extra = None, ()
    if root():
        if shutil.which("unshare") is None:
            raise Skip("as root this row needs unshare (util-linux) to keep /dev/null safe")
        exe = shutil.which("unshare")
        extra = ("--mount", "--propagation", "private", "/bin/sh", "-c",
                 'mount --bind /dev/null /dev/null && exec "$0" "$@"', os.path.abspath(args.tarvik))
        probe = subprocess.run([exe, *extra[:-1], "true"], capture_output=True)
        if probe.returncode != 0:
            raise Skip(f"as root this row needs a mount namespace to keep /dev/null safe: {probe.stderr!r}")
    before = os.stat("/dev/null")
    _, err = settings_link(args, work, "/dev/null", exe, extra)
    after = os.stat("/dev/null")
    check(stat.S_ISCHR(after.st_mode) and after.st_ino == before.st_ino, "/dev/null was replaced")
    check(err == "", f"stderr: {err!r}")


# ---------------------------------------------------------------- a storm of input

STORM_CLICKS = 6000
OLD_LIMIT = 64 << 20


def storm_kept_and_replayed(args, work):
    """A right-button storm of real X input on the play field is recorded, the run (which set the
    best score) is kept as the best run's, and the driver plays it again exactly: every input the
    game took is in the recording. Then the storm made longer, past 64 MiB (a press and release
    like its last, given again at that moment), is refused by no limit: it plays in the windows
    to its end."""
    with Xvfb() as xs:
        game = Game(args.tarvik, os.path.join(work, "run"), xs.display)
        try:
            fid = start(xs.display, game)
            folder = os.path.dirname(game.last_run)
            x(xs.display, "xdotool", "mousemove", "--window", fid, *map(str, SEA), "click", "--repeat",
              str(STORM_CLICKS), "--delay", "0", "3")
            # Then a middle click, which steers nothing: once it is written down, so is everything
            # of the storm that reached the game (X keeps the order).
            x(xs.display, "xdotool", "click", "2")

            def recorded():
                for name in os.listdir(folder):
                    if name.startswith(".last-run.script.tmp-"):
                        with open(os.path.join(folder, name)) as f:
                            return f.read().splitlines()
                return []
            wait_for("the middle click written down", lambda: any(
                line.startswith(tuple("0123456789")) and line.split()[1:] == ["up", "Form1", *map(str, SEA), "4"]
                for line in recorded()), timeout=240, game=game)
            storm = sum(1 for line in recorded() if line.endswith(f" up Form1 {SEA[0]} {SEA[1]} 2"))
            check(storm >= STORM_CLICKS * 0.95, f"only {storm} of the storm's {STORM_CLICKS} releases reached the game")
            close(args, xs.display, fid)
            rc = game.wait(30)
            check(rc == 0, f"exit status {rc} after the storm: {game.errors()}")
        finally:
            game.stop()
    with open(game.last_run) as f:
        text = f.read()
    with open(game.best_run) as f:
        check(f.read() == text, "the run set the best score, but is not kept as the best run's")
    end, differences = replay_in_driver(sim_of(args), args.assets, game.last_run)
    check(end["vars"]["PlaneDx"] == 30, f"the storm left PlaneDx at {end['vars']['PlaneDx']}")
    check(not differences, "the driver's replay differs from the end line:\n  " + "\n  ".join(differences))

    # Longer: a press and release like the storm's last, at the moment of its release, given again
    # until the recording is past the old limit. The plane flies right by then, and a right
    # press does not change that: a longer storm, as the player's own would be.
    lines = text.splitlines(keepends=True)
    last_up = max(i for i, line in enumerate(lines) if line.endswith(f" up Form1 {SEA[0]} {SEA[1]} 2\n"))
    down, up = lines[last_up - 1].split(), lines[last_up].split()
    check(down[1:] == ["down", *up[2:]], f"the storm does not end with a press and its release: {down} {up}")
    pair = " ".join([up[0], *down[1:]]) + "\n" + lines[last_up]
    copies = (OLD_LIMIT - len(text)) // len(pair) + 1000
    big = os.path.join(work, "storm.script")
    with open(big, "w") as f:
        f.writelines(lines[:last_up + 1])
        f.write(pair * copies)
        f.writelines(lines[last_up + 1:])
    check(os.path.getsize(big) > OLD_LIMIT, "the longer storm is not past 64 MiB")
    with Xvfb() as xs:
        replay = Game(args.tarvik, os.path.join(work, "replay"), xs.display, args=["--replay", big, "--speed", "4"])
        try:
            rc = replay.wait(300)
            check(rc == 0, f"--replay of the {os.path.getsize(big) >> 20} MiB storm: status {rc}: {replay.errors()}")
            check(replay.errors() == "", f"stderr: {replay.errors()!r}")
        finally:
            replay.stop()


# ---------------------------------------------------------------- the table

# ---------------------------------------------------------------- how a run ends, and playing again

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
            steer_recorded(xs.display, fid, mine, game)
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
            steer_recorded(xs.display, fid, mine + ".2", game)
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


ROWS = [record_missing_file, record_regular_file, record_folder, record_fifo, record_socket, record_device_node,
        record_symlink, record_tarvik_ini, record_settings_conf, record_last_run, record_best_run,
        settings_link_to_a_device, settings_link_to_dev_null, storm_kept_and_replayed,
        display_lost_mid_game, title_only_run_keeps_recordings, play_again_records_each_game,
        play_again_record_folder_gone, enter_held_on_game_over, enter_never_released_on_game_over,
        replay_writes_no_settings, replay_game_over_offers_no_play_again, remembered_size_fits_a_small_screen,
        terminate_while_error_box_is_up]


def main():
    return e2e.main({f.__name__: f for f in ROWS}, tools=TOOLS, prefix="tarvik-trust-")


if __name__ == "__main__":
    sys.exit(main())
