"""Game flow: the title, Start, and the ways a run ends."""
import os
import unittest

from simlib import PLANE, SimCase, play, run, sprite

DESIGN = {  # Left, Top, Width, Height of the sprites as the play field is designed
    1: (152, 40, 1000, 200), 2: (488, 480, 250, 250), 3: (96, 224, 250, 250),
    4: (920, 520, 250, 250), 5: (552, -48, 250, 250), 6: (552, 384, 224, 240)}


class StartUp(SimCase):
    def test_title_up_and_nothing_else_before_start(self):
        d = run(["0 dump", "5000 dump"]).dumps
        for dump in d:
            self.assertEqual(dump["windows"], {"Form1": False, "Form11": True, "Form12": False})
            self.assertEqual(dump["labels"], {"Label1": "", "Label2": "", "Label3": ""})
            self.assertTrue(all(s["Picture"] is None for s in dump["sprites"].values()))
            self.assertEqual(dump["sounds"], [])
            for n, (l, t, w, h) in DESIGN.items():
                s = sprite(dump, n)
                self.assertEqual((s["Left"], s["Top"], s["Width"], s["Height"]), (l, t, w, h))
        self.assertEqual(d[0]["timers"], {
            "Timer1": {"Enabled": False, "Interval": 80}, "Timer2": {"Enabled": True, "Interval": 1500},
            "Timer3": {"Enabled": False, "Interval": 1000}, "Timer4": {"Enabled": True, "Interval": 0},
            "Timer5": {"Enabled": False, "Interval": 200}, "Timer6": {"Enabled": False, "Interval": 1000}})

    def test_start_sets_up_the_game_at_the_design_places(self):
        d = play(dumps=[0]).at(0)
        self.assertEqual(d["windows"], {"Form1": True, "Form11": False, "Form12": False})
        self.assertEqual(d["labels"], {"Label1": "SCORE: 0", "Label2": "PLANE: 5", "Label3": "Hi-SCORE: 0"})
        self.assertEqual({n: sprite(d, n)["Picture"] for n in range(1, 7)},
                         {1: "Form4/0", 2: "Form2", 3: "Form3/0", 4: "Form3/0", 5: "Form3/0", 6: "Form8"})
        for n, (l, t, w, h) in DESIGN.items():
            s = sprite(d, n)
            self.assertEqual((s["Left"], s["Top"]), (l, t))
        self.assertEqual((sprite(d, 6)["Width"], sprite(d, 6)["Height"], sprite(d, 6)["Visible"]), (30, 55, False))
        self.assertEqual(d["vars"], {"PlaneDx": 0, "CrashFrame": 0, "BurstFrame": 0, "TargetHits": 0, "FlameTick": 0,
                                     "Score": 0, "PlanesLeft": 5, "HiScore": 0, "ShipsSunk": 0})
        self.assertEqual(d["timers"]["Timer1"], {"Enabled": True, "Interval": 80})
        self.assertEqual(d["timers"]["Timer4"], {"Enabled": True, "Interval": 100})
        self.assertEqual(d["sounds"], ['play "prop-plane.wav"'])

    def test_start_cannot_be_pressed_twice(self):
        r = play(events=[(40, "click Form11 500 660")], dumps=[0, 40, 80])
        self.assertEqual(r.at(40)["sounds"], [])
        self.assertEqual(r.at(80)["vars"]["Score"], 1)

    def test_a_press_on_the_title_art_starts_nothing(self):
        d = run(["0 click Form11 100 100", "0 click Form11 455 660", "100 dump"]).last
        self.assertTrue(d["windows"]["Form11"])
        self.assertFalse(d["windows"]["Form1"])


class HiScoreFile(SimCase):
    def data(self, text=None):
        d = self.tmpdir()
        if text is not None:
            with open(os.path.join(d, "tarvik.ini"), "w") as f:
                f.write(text)
        return d

    def read(self, d):
        with open(os.path.join(d, "tarvik.ini")) as f:
            return f.read()

    def test_stored_best_score_shows_and_is_followed(self):
        d = self.data("[SECTION]\nKEY= 5\n")
        r = play(until=480, every=80, data_dir=d)
        self.assertEqual(r.at(0)["labels"]["Label3"], "Hi-SCORE: 5")
        self.assertEqual(r.at(400)["vars"]["HiScore"], 5)   # equal is not more
        self.assertEqual(r.at(480)["vars"]["HiScore"], 6)

    def test_stored_values_read_as_the_game_expects(self):
        cases = [("[SECTION]\nKEY= 120\n", 120), ("[section]\r\n  key =  120  \r\n", 120),
                 ("\ufeff[SECTION]\nKEY=99999999999\n", 2147483647), ("[SECTION]\nKEY=\x00\xff junk\n", 0),
                 ("\x00\x01\x02garbage", 0), ("[OTHER]\nKEY= 5\n", 0)]
        for text, value in cases:
            with self.subTest(text=text):
                d = self.data(text)
                r = play(events=[(80, "close Form1")], data_dir=d, dumps=[0])
                self.assertEqual(r.at(0)["vars"]["HiScore"], value)
                self.assertEqual(r.last["hiscore_writes"], [f" {max(value, 1)}"])

    def test_closing_the_play_field_writes_and_ends(self):
        d = self.data("; my scores\n[other]\nx=1\n[SECTION]\nKEY= 3\n")
        r = play(events=[(800, "close Form1"), (900, "dump")], data_dir=d)
        last = r.last
        self.assertTrue(last["ended"])
        self.assertEqual(last["t"], 800)
        self.assertEqual(last["hiscore_writes"], [" 10"])
        self.assertEqual(len(r.dumps), 1)  # nothing after the end
        self.assertEqual(self.read(d), "; my scores\n[other]\nx=1\n[SECTION]\nKEY= 10\n")
        # The next run reads it back.
        self.assertEqual(play(dumps=[0], data_dir=d).at(0)["labels"]["Label3"], "Hi-SCORE: 10")

    def test_close_during_a_crash_or_a_burst_still_writes(self):
        for t in (1600, 2500):  # crash from 1500; burst from the hit at 1000
            with self.subTest(t=t):
                d = self.data()
                r = play(events=[(0, f"click Form1 {PLANE[0]} {PLANE[1]}"), (t, "close Form1")], data_dir=d)
                self.assertTrue(r.last["ended"])
                self.assertEqual(r.last["hiscore_writes"], [r.last["labels"]["Label3"][len("Hi-SCORE:"):]])
                self.assertIn("KEY=", self.read(d))

    def test_closing_the_title_ends_without_writing(self):
        d = self.data("[SECTION]\nKEY= 77\n")
        r = run(["100 close Form11", "200 dump"], data_dir=d)
        self.assertEqual(len(r.dumps), 1)
        self.assertTrue(r.last["ended"])
        self.assertEqual(r.last["hiscore_writes"], [])
        self.assertEqual(self.read(d), "[SECTION]\nKEY= 77\n")

    def test_closing_a_window_that_is_not_up_is_ignored(self):
        r = play(events=[(100, "close Form12"), (100, "close Form11")], dumps=[160])
        self.assertFalse(r.last["ended"])
        self.assertEqual(r.last["vars"]["Score"], 2)


if __name__ == "__main__":
    unittest.main()
