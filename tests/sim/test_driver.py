"""The driver's script and dump format, which other tools read field by field."""
import json
import os
import resource
import shutil
import signal
import subprocess
import threading
import time
import unittest

from simlib import ASSETS, SIM, SimCase, run

KEYS = ["t", "vars", "windows", "sprites", "labels", "timers", "sounds", "hiscore_writes", "ended"]
VARS = ["PlaneDx", "CrashFrame", "BurstFrame", "TargetHits", "FlameTick", "Score", "PlanesLeft", "HiScore",
        "ShipsSunk"]


class Script(SimCase):
    def test_bad_scripts_run_nothing_and_name_the_line(self):
        cases = [
            ("0 dump\n5 wiggle Form1\n", 2, "unknown verb"),
            ("0 dump\n# fine\n\n100 dump\n50 dump\n", 5, "goes back"),
            ("10 click Form9 1 1\n", 1, "unknown window"),
            ("10 click Form1 1280 0\n", 1, "outside"),
            ("10 click Form11 5 727\n", 1, "outside"),
            ("10 down Form1 5 5 3\n", 1, "button"),
            ("10 move Form1 5 5 8\n", 1, "0 to 7"),
            ("10 click Form1 -1 5\n", 1, "whole"),
            ("1.5 dump\n", 1, "whole number"),
            ("-1 dump\n", 1, "whole number"),
            ("10\n", 1, "no verb"),
            ("10 dump now\n", 1, "fields"),
            ("10 close\n", 1, "fields"),
            ("10 click Form1 5\n", 1, "fields"),
            ("99999999999999999999 dump\n", 1, "whole number"),
            ("0 dump\n9223372036854775807 dump\n", 2, "last moment"),
            ("10000000001 dump\n", 1, "last moment"),
            ("10 dbldown Form1 5 5 1\n", 1, "'dbldown' takes 3 fields after it, not 4"),
            ("10 dbldown Form1\n", 1, "fields"),
            ("10 dbldown Form12 1031 5\n", 1, "outside"),
        ]
        for text, line, words in cases:
            with self.subTest(script=text):
                r = run(text)
                self.assertEqual(r.status, 2)
                self.assertEqual(r.dumps, [])
                self.assertIn(f"line {line}:", r.stderr)
                self.assertIn(words, r.stderr)

    def test_comments_blank_lines_and_blanks(self):
        r = run("# a game\n\n   # indented comment\n0\tdump\n  10   dump  \r\n")
        self.assertEqual([d["t"] for d in r.dumps], [0, 10])

    def test_ticks_due_at_a_lines_time_run_before_it(self):
        r = run(["0 click Form11 500 660", "80 dump", "80 dump", "159 dump"])
        self.assertEqual([d["vars"]["Score"] for d in r.dumps], [1, 1, 1])

    def test_no_ticks_or_dumps_after_the_last_line(self):
        r = run(["0 click Form11 500 660", "1000 dump"])
        self.assertEqual(len(r.dumps), 1)
        self.assertEqual(r.status, 0)


class Dump(SimCase):
    def test_layout_and_number_texts(self):
        r = run(["0 click Form11 500 660", "0 down Form1 10 700 2", "3000 dump"])
        d = r.last
        self.assertEqual(list(d), KEYS)
        self.assertEqual(list(d["vars"]), VARS)
        self.assertEqual(list(d["windows"]), ["Form1", "Form11", "Form12"])
        self.assertEqual(list(d["sprites"]), [f"Image{n}" for n in range(1, 7)])
        self.assertEqual(list(d["sprites"]["Image1"]), ["Left", "Top", "Width", "Height", "Visible", "Picture"])
        self.assertEqual(list(d["labels"]), ["Label1", "Label2", "Label3"])
        self.assertEqual(list(d["timers"]), [f"Timer{n}" for n in range(1, 7)])
        self.assertEqual(list(d["timers"]["Timer1"]), ["Enabled", "Interval"])
        self.assertIs(d["ended"], False)
        # Whole numbers carry no fraction in the text itself.
        line = subprocess.run([SIM, "--assets", ASSETS], input="0 click Form11 500 660\n800 dump\n",
                              capture_output=True, text=True).stdout
        self.assertIn('"Image1":{"Left":152,"Top":140,', line)
        self.assertNotIn(".0,", line)

    def test_a_close_that_ends_prints_the_last_dump(self):
        r = run(["0 click Form11 500 660", "500 dump", "1000 close Form1", "2000 dump"])
        self.assertEqual([d["t"] for d in r.dumps], [500, 1000])
        self.assertIs(r.last["ended"], True)
        self.assertEqual(r.last["hiscore_writes"], [" 12"])
        self.assertEqual(r.status, 0)


class Recordings(SimCase):
    """What the real game's recordings need of the driver: the second press of a double click
    on its own, and the stored best score the recorded run started from."""

    def test_dbldown_is_the_second_press_of_a_double_click(self):
        plane, sea = "Form1 600 600", "Form1 10 700"
        cases = [
            # (the lines at 0 after Start, PlaneDx, bombs released)
            ([f"down {plane} 1", f"up {plane} 1", f"dbldown {plane}", f"up {plane} 1"], 0, 1),
            ([f"dbldown {plane}"], 0, 1),           # DblClick alone releases, as the plane's handler says
            ([f"dbldown {sea}"], 0, 0),             # no MouseDown: the sea does not steer
            ([f"down {sea} 1"], -30, 0),            # where a press does
            ([f"down {sea} 1", f"up {sea} 1", f"dbldown {sea}", f"up {sea} 1"], -30, 0),
        ]
        for lines, dx, bombs in cases:
            with self.subTest(lines=lines):
                r = run(["0 click Form11 500 660"] + [f"0 {l}" for l in lines] + ["0 dump"])
                self.assertEqual(r.status, 0, r.stderr)
                self.assertEqual(r.last["vars"]["PlaneDx"], dx)
                self.assertEqual(r.last["sounds"].count('play "fall.mp3"'), bombs)
        # The whole double click in four lines reaches the very state of one dblclick line.
        four = run(["0 click Form11 500 660"] + [f"0 {l}" for l in cases[0][0]] + ["900 dump"])
        one = run(["0 click Form11 500 660", f"0 dblclick {plane}", "900 dump"])
        self.assertEqual(four.dumps, one.dumps)

    def test_hiscore_is_the_best_score_read_at_load(self):
        data = self.tmpdir()
        with open(os.path.join(data, "tarvik.ini"), "w") as f:
            f.write("[SECTION]\nKEY= 7\n")
        cases = [
            ([], None, 0),
            ([], data, 7),
            (["--hiscore", "120"], None, 120),
            (["--hiscore", "120"], data, 120),   # whatever the folder holds
            (["--hiscore", "-5"], None, -5),
        ]
        for args, folder, best in cases:
            with self.subTest(args=args, folder=folder):
                r = run(["0 dump", "0 click Form11 500 660", "0 dump"], data_dir=folder, args=args)
                self.assertEqual(r.status, 0, r.stderr)
                self.assertEqual(r.dumps[0]["vars"]["HiScore"], best)
                self.assertEqual(r.dumps[1]["labels"]["Label3"], f"Hi-SCORE:{' ' if best >= 0 else ''}{best}")
        with open(os.path.join(data, "tarvik.ini")) as f:
            self.assertEqual(f.read(), "[SECTION]\nKEY= 7\n")   # read, never written by itself
        for bad in ("x", "", "2147483648", "1.5", "+3"):
            with self.subTest(bad=bad):
                r = run(["0 dump"], args=["--hiscore", bad])
                self.assertEqual(r.status, 2)
                self.assertEqual(r.dumps, [])
                self.assertIn("--hiscore", r.stderr)

    def test_a_recordings_header_and_end_line_are_comments(self):
        lines = ["0 click Form11 500 660", "100 down Form1 10 700 2", "900 dump"]
        plain = run(lines)
        recorded = run(["# TARVIK: one run of the game, recorded as a tarvik-sim script",
                        "# best score at load: 0"] + lines + ['# end {"t":900,"vars":{}}'])
        self.assertEqual(recorded.status, 0, recorded.stderr)
        self.assertEqual(recorded.dumps, plain.dumps)


class Files(SimCase):
    def test_run_from_the_build_folder_it_finds_the_source_trees_pictures(self):
        p = subprocess.run([SIM], input="0 click Form11 500 660\n800 dump\n", capture_output=True, text=True,
                           cwd=self.tmpdir(), timeout=60)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual(json.loads(p.stdout)["sprites"]["Image2"]["Picture"], "Form2")

    def test_without_a_data_folder_nothing_is_left_behind(self):
        tmp = self.tmpdir()
        env = dict(os.environ, TMPDIR=tmp, HOME=tmp, XDG_DATA_HOME=os.path.join(tmp, "data"))
        p = subprocess.run([SIM, "--assets", ASSETS], input="0 click Form11 500 660\n100 close Form1\n",
                           capture_output=True, text=True, env=env)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual(json.loads(p.stdout)["hiscore_writes"], [" 1"])
        self.assertEqual(os.listdir(tmp), [])

    def test_a_missing_picture_stops_with_its_name_after_keeping_the_score(self):
        assets = os.path.join(self.tmpdir(), "assets")
        shutil.copytree(ASSETS, assets)
        data = self.tmpdir()
        cases = [("form2.gif", "remove"), ("form9_1.gif", "corrupt")]
        for name, how in cases:
            with self.subTest(picture=name):
                path = os.path.join(assets, "pictures", name)
                with open(path, "rb") as f:
                    keep = f.read()
                if how == "remove":
                    os.remove(path)
                    r = run(["0 dump"], assets=assets, data_dir=data)
                    self.assertEqual(r.dumps, [])   # checked at start-up, before anything runs
                else:
                    with open(path, "wb") as f:
                        f.write(keep[:13] + b"\0" * 40)   # a GIF header with junk after it
                    # The burst bank is loaded on first use, 2 s after a hit at 1000.
                    r = run(["0 click Form11 500 660", "0 click Form1 600 600", "5000 dump"], assets=assets,
                            data_dir=data)
                    with open(os.path.join(data, "tarvik.ini")) as f:
                        self.assertIn("KEY= 525", f.read())
                with open(path, "wb") as f:
                    f.write(keep)
                self.assertNotEqual(r.status, 0)
                self.assertIn(name, r.stderr)


_SANITIZED = None


def sanitized():
    """Whether the driver is an AddressSanitizer build (which reserves terabytes of address
    space, so it is held to its memory by its own limit rather than by ulimit)."""
    global _SANITIZED
    if _SANITIZED is None:
        with open(SIM, "rb") as f:
            _SANITIZED = b"libasan.so" in f.read()
    return _SANITIZED


def guarded(args, env=None, cwd=None, stdin=None, input=None, timeout=30):
    """Runs the driver held to 1 GB of memory and `timeout` seconds: for inputs that once
    made it read without end."""
    env = dict(env or os.environ)
    limit = 1 << 30
    if sanitized():
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + f":hard_rss_limit_mb={limit >> 20}"
        preexec = None
    else:
        def preexec():
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    try:
        p = subprocess.run([SIM] + list(args), env=env, cwd=cwd, stdin=stdin, input=input, capture_output=True,
                           timeout=timeout, preexec_fn=preexec)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"tarvik-sim {args} still ran after {timeout} s") from None
    return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")


class Edges(SimCase):
    """Every way the driver is started wrong ends with one clear line and status 2 (a bad
    argument or script) or 1 (the machine cannot give what is needed), nothing run and no
    file outside its own folders touched."""

    START_AND_CLOSE = b"0 click Form11 500 660\n100 close Form1\n"

    def test_bad_starts_end_with_a_message_and_a_status(self):
        folder = self.tmpdir()
        a_file = os.path.join(folder, "a-file")
        with open(a_file, "w") as f:
            f.write("not a folder")
        long_blank_line = b"0 dump" + b" " * (8 << 20) + b"\n"   # a valid line, were it not so long
        long_comment = b"0 dump\n# ok\n#" + b"x" * 5000 + b"\n10 dump\n"
        assets = ["--assets", ASSETS]
        cases = [
            # (what, arguments, environment, standard input, status, words on stderr)
            ("a folder as the script", assets + [folder], {}, b"", 2, f"{folder} is a folder"),
            ("a folder as standard input", assets, {}, folder, 2, "standard input is a folder"),
            ("TMPDIR missing", assets, {"TMPDIR": "/nonexistent"}, self.START_AND_CLOSE, 1,
             "cannot make a temporary data folder in /nonexistent"),
            ("TMPDIR not a folder", assets, {"TMPDIR": a_file}, self.START_AND_CLOSE, 1,
             f"cannot make a temporary data folder in {a_file}"),
            ("--data-dir not a folder", assets + ["--data-dir", a_file], {}, self.START_AND_CLOSE, 2,
             "not a folder"),
            ("a line too long", assets, {}, long_blank_line, 2, "line 1: the line is longer than 4096 bytes"),
            ("a comment too long", assets, {}, long_comment, 2, "line 3: the line is longer than 4096 bytes"),
            ("/dev/zero as the script", assets + ["/dev/zero"], {}, b"", 2, "line 1: the line is longer"),
        ]
        for what, args, env, stdin, status, words in cases:
            with self.subTest(what):
                env = dict(os.environ, **env)
                if isinstance(stdin, str):
                    fd = os.open(stdin, os.O_RDONLY)
                    try:
                        rc, out, err = guarded(args, env=env, stdin=fd)
                    finally:
                        os.close(fd)
                else:
                    rc, out, err = guarded(args, env=env, input=stdin)
                self.assertEqual(rc, status, err)
                self.assertEqual(out, "")
                self.assertIn(words, err)
                self.assertTrue(err.startswith("tarvik-sim: ") and err.count("\n") == 1, err)

    def test_without_a_usable_temporary_folder_the_current_folder_is_left_alone(self):
        # /proc: a folder nobody, root included, can make a folder in.
        here = self.tmpdir()
        stored = "[SECTION]\nKEY= 5000\n"
        with open(os.path.join(here, "tarvik.ini"), "w") as f:
            f.write(stored)
        rc, out, err = guarded(["--assets", ASSETS], env=dict(os.environ, TMPDIR="/proc"), cwd=here,
                               input=self.START_AND_CLOSE)
        self.assertEqual(rc, 1, err)
        self.assertIn("cannot make a temporary data folder in /proc", err)
        self.assertEqual(out, "")   # it never read the file here
        with open(os.path.join(here, "tarvik.ini")) as f:
            self.assertEqual(f.read(), stored)
        self.assertEqual(os.listdir(here), ["tarvik.ini"])

    def test_with_a_data_folder_no_temporary_folder_is_needed(self):
        data = self.tmpdir()
        rc, out, err = guarded(["--assets", ASSETS, "--data-dir", data], env=dict(os.environ, TMPDIR="/nonexistent"),
                               input=self.START_AND_CLOSE)
        self.assertEqual(rc, 0, err)
        self.assertEqual(json.loads(out)["hiscore_writes"], [" 1"])

    def test_lines_up_to_the_limit_are_read(self):
        exact = "0 dump".ljust(4096) + "\n"
        r = run(exact + "\r\n" + "#".ljust(4096, "x") + "\n10 dump")
        self.assertEqual(r.status, 0, r.stderr)
        self.assertEqual([d["t"] for d in r.dumps], [0, 10])

    def test_a_script_from_a_named_pipe(self):
        fifo = os.path.join(self.tmpdir(), "script")
        os.mkfifo(fifo)

        def write():
            with open(fifo, "w") as f:
                f.write("0 dump\n50 dump\n")

        writer = threading.Thread(target=write)
        writer.start()
        try:
            rc, out, err = guarded(["--assets", ASSETS, fifo])
        finally:
            writer.join(10)
        self.assertEqual(rc, 0, err)
        self.assertEqual([json.loads(l)["t"] for l in out.splitlines()], [0, 50])


class Stopped(SimCase):
    def test_a_stop_signal_removes_the_temporary_data_folder(self):
        # A game left to its end (the best score is written at about 40 s), then a thousand
        # dumps into a pipe nobody reads: the driver waits to write, its folder in place.
        script = "0 click Form11 500 660\n" + "".join(f"{60000 + t} dump\n" for t in range(1000))
        cases = [(signal.SIGINT, "kill"), (signal.SIGTERM, "kill"), (signal.SIGHUP, "kill"),
                 (signal.SIGPIPE, "close the reading end")]
        for sig, how in cases:
            with self.subTest(sig.name):
                tmp = self.tmpdir()
                p = subprocess.Popen([SIM, "--assets", ASSETS], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, env=dict(os.environ, TMPDIR=tmp))
                try:
                    p.stdin.write(script.encode())
                    p.stdin.close()
                    deadline = time.monotonic() + 30
                    while not any(os.path.exists(os.path.join(tmp, d, "tarvik.ini")) for d in os.listdir(tmp)):
                        self.assertIsNone(p.poll(), "the driver ended before its best score was written")
                        self.assertLess(time.monotonic(), deadline, "no best score written in the temporary folder")
                        time.sleep(0.01)
                    if how == "kill":
                        p.send_signal(sig)
                    else:
                        p.stdout.close()
                    rc = p.wait(10)
                finally:
                    if p.poll() is None:
                        p.kill()
                        p.wait()
                    p.stdout.close()
                self.assertEqual(rc, -sig)   # ended by the signal, as the caller expects
                self.assertEqual(os.listdir(tmp), [])


if __name__ == "__main__":
    unittest.main()
