#!/usr/bin/python3
"""End-to-end tests of the best score on disk with the real game: a file that changes or
vanishes while the game runs, two games on one file, the game killed outright while it writes,
and where the file is kept for each environment.

    hiscore_e2e.py CASE --tarvik PATH --xclose PATH --assets DIR

Cases: file_changes_under_the_game, two_games_on_one_file, killed_while_writing, data_folder.
"""
import os
import random
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import Failure, Game, Xvfb, check, close, wait_window  # noqa: E402

OTHER = "; the player's own notes\n[window]\nx=10\n"


def hiscore_path(game):
    return game.hiscore_file


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def read(path):
    with open(path) as f:
        return f.read()


def start(display, game):
    """Presses Start on the game's title window; returns the play field's window id."""
    return e2e.start_play(display, game)


def play_a_little(xs, game, points=3):
    fid = start(xs.display, game)
    e2e.wait_points(xs.display, fid, points)
    return fid


def stored_score(text, what):
    m = re.fullmatch(r"\[SECTION\]\nKEY= (\d+)\n", text)
    check(m is not None, f"{what}: the file holds {text!r}")
    return int(m.group(1))


def file_changes_under_the_game(args, work):
    """The file is read at start-up and written at the end: what happened to it meanwhile is
    kept — a file removed is made anew, lines added by someone else stay, and a higher score
    stored meanwhile is not lowered (the file is left as it is)."""
    with Xvfb() as xs:
        cases = [("removed", None), ("edited", OTHER + "[SECTION]\nKEY= 3\n[after]\ny=2\n"),
                 ("raised", OTHER + "[SECTION]\nKEY= 100000\n[after]\ny=2\n")]
        for name, meanwhile in cases:
            game = Game(args.tarvik, os.path.join(work, name), xs.display)
            try:
                path = hiscore_path(game)
                write(path, "[SECTION]\nKEY= 2\n")
                fid = play_a_little(xs, game)
                if meanwhile is None:
                    os.remove(path)
                else:
                    write(path, meanwhile)
                close(args, xs.display, fid)
                check(e2e.ended(game, "the play field was closed") == 0, f"{name}: no clean exit: {game.errors()}")
                text = read(path)
                if name == "raised":
                    check(text == meanwhile, f"{name}: the higher score stored meanwhile was lost: {text!r}")
                    continue
                m = re.fullmatch(r"(?s)(.*\[SECTION\]\nKEY=) (\d+)\n(.*)", text)
                check(m is not None, f"{name}: the file holds {text!r}")
                check(int(m.group(2)) > 2, f"{name}: the score {m.group(2)} was not stored")
                if meanwhile is not None:
                    check(m.group(1) == OTHER + "[SECTION]\nKEY=" and m.group(3) == "[after]\ny=2\n",
                          f"{name}: the other lines were not kept: {text!r}")
            finally:
                game.stop()


def two_games_on_one_file(args, work):
    """Two games on one file: B starts first and waits on its title (it has read the file) while
    A plays 60 points or more and closes; then B plays a few points and closes last. B's lower
    score must not replace A's: each write looks at what is stored at that moment."""
    data = os.path.join(work, "data")
    path = os.path.join(data, "tarvik", "tarvik.ini")
    with Xvfb() as xa, Xvfb() as xb:
        b = Game(args.tarvik, os.path.join(work, "b"), xb.display, {"XDG_DATA_HOME": data})
        a = None
        try:
            wait_window(xb.display, "TARVIK", b)
            check(not os.path.exists(path), "a file before either game played")
            a = Game(args.tarvik, os.path.join(work, "a"), xa.display, {"XDG_DATA_HOME": data})
            fid = start(xa.display, a)
            e2e.wait_points(xa.display, fid, 60)
            close(args, xa.display, fid)
            check(e2e.ended(a, "A's play field was closed") == 0, f"A: no clean exit: {a.errors()}")
            a_score = stored_score(read(path), "after A")
            check(a_score >= 60, f"A kept only {a_score} after 60 points were seen")

            fid = start(xb.display, b)
            e2e.wait_points(xb.display, fid, 2)
            close(args, xb.display, fid)
            check(e2e.ended(b, "B's play field was closed") == 0, f"B: no clean exit: {b.errors()}")
            after = stored_score(read(path), "after B")
            check(after == a_score, f"B, closing last, changed the best score from {a_score} to {after}")
        finally:
            b.stop()
            if a:
                a.stop()


def temp_files(folder):
    return sorted(f for f in os.listdir(folder) if f.startswith(".tarvik.ini.tmp-"))


# The game's recordings of its runs, and the part of one that a killed game leaves behind.
RECORDINGS = ("last-run.script", "best-run.script")


def recording_files(folder):
    return sorted(f for f in os.listdir(folder)
                  if f in RECORDINGS or f.startswith(".last-run.script.tmp-") or f.startswith(".best-run.script.tmp-"))


def fame_files(folder):
    """The hall of fame each run enters as it ends: its table, its games' recordings, and what a
    game killed as it entered leaves behind (temporary files, a copy the table does not name)."""
    return sorted(f for f in os.listdir(folder)
                  if re.fullmatch(r"\.?(halloffame\.txt|fame-[0-9-]+\.script)(\.tmp-\d+-\d+)?", f))


def killed_while_writing(args, work):
    """Closing the play field writes the best score; a SIGKILL at a random moment around that
    write, many times over in one data folder, always leaves the old file or the new one, whole.
    A kill between making the temporary file and the rename leaves that file behind; the next
    write removes it, so at most the last kill's is ever there, and none after a clean close. Each
    killed game leaves the part of its recording so far too (or its copy as the best run's, half
    made); the next game that ends as usual, with a new best, removes those as it puts its own in
    place. So it is with the hall of fame each run enters as it ends: what a kill leaves of it,
    the next game that ends as usual removes."""
    rng = random.Random(7)
    old = OTHER + "[SECTION]\nKEY= 0\n"
    outcomes = {"old": 0, "new": 0}
    left_behind = set()
    data = os.path.join(work, "data")
    folder = os.path.join(data, "tarvik")
    with Xvfb() as xs:
        for cycle in range(25):
            game = Game(args.tarvik, os.path.join(work, f"c{cycle}"), xs.display, {"XDG_DATA_HOME": data})
            try:
                path = os.path.join(folder, "tarvik.ini")
                write(path, old)
                fid = play_a_little(xs, game)
                close(args, xs.display, fid)
                time.sleep(rng.random() * 0.004)
                try:
                    os.kill(game.proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                check(game.wait() is not None, f"cycle {cycle}: the game still runs after a kill")
                text = read(path)
                if text == old:
                    outcomes["old"] += 1
                else:
                    check(re.fullmatch(re.escape(OTHER) + r"\[SECTION\]\nKEY= [1-9]\d*\n", text) is not None,
                          f"cycle {cycle}: a broken file: {text!r}")
                    outcomes["new"] += 1
                others = [f for f in os.listdir(folder) if f != "tarvik.ini" and not f.startswith(".tarvik.ini.tmp-")
                          and f not in recording_files(folder) and f not in fame_files(folder)]
                check(others == [], f"cycle {cycle}: files left beside it: {others}")
                leftovers = temp_files(folder)
                check(len(leftovers) <= 1, f"cycle {cycle}: temporary files of earlier kills are still there: "
                                           f"{leftovers}")
                left_behind.update(leftovers)
            finally:
                game.stop()
        # A game that closes as usual leaves none at all.
        write(os.path.join(folder, "tarvik.ini"), old)
        game = Game(args.tarvik, os.path.join(work, "last"), xs.display, {"XDG_DATA_HOME": data})
        try:
            close(args, xs.display, play_a_little(xs, game))
            check(e2e.ended(game, "the play field was closed") == 0, f"the last game: no clean exit: {game.errors()}")
            check(temp_files(folder) == [], f"temporary files after a clean close: {temp_files(folder)}")
            check(recording_files(folder) == ["best-run.script", "last-run.script"],
                  f"recordings after a clean close: {recording_files(folder)}")
            left = [f for f in fame_files(folder) if ".tmp-" in f]
            check(left == [], f"temporary files of the hall of fame after a clean close: {left}")
        finally:
            game.stop()
    print(f"after 25 kills: old file {outcomes['old']} times, new file {outcomes['new']} times; "
          f"{len(left_behind)} kills left a temporary file, each removed by the next write")


class GameWithEnv(Game):
    """The real program with exactly the given HOME and XDG_DATA_HOME (None: unset), started in
    its own working folder."""

    def __init__(self, exe, workdir, display, home, xdg_data_home):
        self.home = home
        self.data = xdg_data_home
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_DATA_HOME", "HOME")}
        env.update(SDL_AUDIODRIVER="dummy", DISPLAY=display)
        if home is not None:
            env["HOME"] = home
        if xdg_data_home is not None:
            env["XDG_DATA_HOME"] = xdg_data_home
        self.env = env
        self.cwd = os.path.join(workdir, "cwd")
        os.makedirs(self.cwd)
        self.stderr_path = os.path.join(workdir, "stderr.txt")
        self.stderr = open(self.stderr_path, "wb")
        self.proc = subprocess.Popen([os.path.abspath(exe)], env=env, cwd=self.cwd, stdout=subprocess.DEVNULL, stderr=self.stderr)


def data_folder(args, work):
    """Where the best score is kept, by the XDG Base Directory rules: in $XDG_DATA_HOME/tarvik
    when that is an absolute path; an empty or relative one is ignored for $HOME/.local/share.
    With no absolute HOME either there is no data folder: the game plays, says so in one line on
    stderr and keeps no score anywhere (not in the working folder, not at the root)."""
    root_folder = os.path.exists("/tarvik")
    # (name, XDG_DATA_HOME, HOME, where the file must be); "@" is the case's own scratch folder.
    cases = [
        ("xdg_set", "@/data", "@/home", "@/data/tarvik/tarvik.ini"),
        ("xdg_empty", "", "@/home", "@/home/.local/share/tarvik/tarvik.ini"),
        ("xdg_relative", "data", "@/home", "@/home/.local/share/tarvik/tarvik.ini"),
        ("xdg_unset", None, "@/home", "@/home/.local/share/tarvik/tarvik.ini"),
        ("no_home", None, None, None),
        ("relative_home", "data", "home", None),
    ]
    failures = []
    with Xvfb() as xs:
        for name, xdg, home, where in cases:
            scratch = os.path.join(work, name)
            os.makedirs(scratch)

            def at(v):
                return v.replace("@", scratch, 1) if v is not None and v.startswith("@") else v

            game = GameWithEnv(args.tarvik, scratch, xs.display, at(home), at(xdg))
            try:
                close(args, xs.display, play_a_little(xs, game))
                check(e2e.ended(game, "the play field was closed") == 0, f"{name}: no clean exit: {game.errors()}")
                made_root_folder, root_folder = os.path.exists("/tarvik") != root_folder, os.path.exists("/tarvik")
                check(not made_root_folder, f"{name}: a folder /tarvik appeared")
                found = [os.path.join(d, f) for d, _, files in os.walk(scratch) for f in files if f == "tarvik.ini"]
                check(found == ([at(where)] if where else []), f"{name}: the best score is kept in {found}")
                err = game.errors()
                said = "tarvik: no folder for the best score" in err
                check(said == (where is None), f"{name}: stderr: {err!r}")
            except Failure as e:
                failures.append(f"{name}: {e}")
            finally:
                game.stop()
    check(not failures, "; ".join(failures))


CASES = {f.__name__: f for f in (file_changes_under_the_game, two_games_on_one_file, killed_while_writing,
                                  data_folder)}

if __name__ == "__main__":
    sys.exit(e2e.main(CASES))
