"""The driver's script and dump format, which other tools read field by field."""
import json
import os
import shutil
import subprocess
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


class Files(SimCase):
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


if __name__ == "__main__":
    unittest.main()
