"""Steering by mouse buttons, the bomb release on the plane, and presses at the labels' edges."""
import os
import subprocess
import unittest

from simlib import ASSETS, PLANE, SEA, SHIP, SIM, START, SimCase, play, sprite

# PlaneDx before -> the event's button code -> PlaneDx after. Codes 0 and 3 only come with
# pointer moves; a press carries one button.
TABLE = {
    0: {0: 0, 1: -30, 2: 30, 3: 0, 4: 0},
    -30: {0: -30, 1: -30, 2: 0, 3: -30, 4: -30},
    30: {0: 30, 1: 0, 2: 30, 3: 30, 4: 30},
}
# How to get the step to a start value: presses on the sea at time 0.
SET_UP = {0: [], -30: [f"down Form1 {SEA[0]} {SEA[1]} 1"], 30: [f"down Form1 {SEA[0]} {SEA[1]} 2"]}


class Steering(SimCase):
    def test_every_start_value_and_button_code(self):
        for before, row in TABLE.items():
            for code, after in row.items():
                events = [(0, e) for e in SET_UP[before]]
                # A move over the ship carries the held sum; a press on the sea carries one button.
                events.append((0, f"move Form1 {SHIP[0]} {SHIP[1]} {code}"))
                with self.subTest(before=before, move=code):
                    self.assertEqual(play(events=events, dumps=[0]).at(0)["vars"]["PlaneDx"], after)
                if code in (1, 2, 4):
                    events[-1] = (0, f"down Form1 {SEA[0]} {SEA[1]} {code}")
                    with self.subTest(before=before, press=code):
                        self.assertEqual(play(events=events, dumps=[0]).at(0)["vars"]["PlaneDx"], after)

    def test_every_fighter_plane_and_ship_steers_on_move_but_not_on_press(self):
        points = {"ship": SHIP, "plane": PLANE, "Image3": (200, 300), "Image4": (1000, 600), "Image5": (600, 100 + 60)}
        for name, (x, y) in points.items():
            with self.subTest(sprite=name):
                r = play(events=[(0, f"down Form1 {x} {y} 2"), (0, f"up Form1 {x} {y} 2")], dumps=[0])
                self.assertEqual(r.at(0)["vars"]["PlaneDx"], 0)
                r = play(events=[(0, f"move Form1 {x} {y} 2")], dumps=[0])
                self.assertEqual(r.at(0)["vars"]["PlaneDx"], 30)

    def test_press_on_a_label_or_a_move_over_bare_sea_changes_nothing(self):
        for e in ("down Form1 30 30 1", "down Form1 430 30 2", "down Form1 800 40 1", "move Form1 10 700 2",
                  "move Form1 10 700 1"):
            with self.subTest(event=e):
                self.assertEqual(play(events=[(0, e)], dumps=[0]).at(0)["vars"]["PlaneDx"], 0)

    def test_a_right_drag_over_a_fighter_while_moving_left(self):
        events = [(0, f"down Form1 {SEA[0]} {SEA[1]} 1")] + [(0, "move Form1 1000 600 2")] * 3
        r = play(events=events[:2], dumps=[0])
        self.assertEqual(r.at(0)["vars"]["PlaneDx"], 0)
        r = play(events=events, dumps=[0])
        self.assertEqual(r.at(0)["vars"]["PlaneDx"], 30)


class Release(SimCase):
    def test_click_puts_the_bomb_ahead_of_the_plane(self):
        r = play(events=[(0, f"click Form1 {PLANE[0]} {PLANE[1]}")], dumps=[0])
        d = r.at(0)
        b = sprite(d, 6)
        self.assertEqual((b["Left"], b["Top"], b["Width"], b["Height"], b["Visible"]), (588, 450, 30, 55, True))
        self.assertEqual(d["timers"]["Timer5"]["Enabled"], True)
        self.assertEqual(d["sounds"][-1], 'play "fall.mp3"')

    def test_from_the_left_edge(self):
        # Plane at Left 0 and Top 480: the bomb goes to 100, 450.
        events = [(0, f"down Form1 {SEA[0]} {SEA[1]} 1"), (1360, f"down Form1 {SEA[0]} {SEA[1]} 2"),
                  (1400, "click Form1 100 600")]
        d = play(events=events, dumps=[1400]).at(1400)
        self.assertEqual(sprite(d, 2)["Left"], 0)
        self.assertEqual((sprite(d, 6)["Left"], sprite(d, 6)["Top"]), (100, 450))

    def test_double_click_drops_exactly_one_bomb(self):
        d = play(events=[(0, f"dblclick Form1 {PLANE[0]} {PLANE[1]}")], dumps=[0]).at(0)
        self.assertEqual(d["sounds"].count('play "fall.mp3"'), 1)
        self.assertTrue(sprite(d, 6)["Visible"])

    def test_no_second_bomb_while_one_flies_or_bursts(self):
        # Released at 0, it hits the ship at 1000 and bursts until 5000.
        clicks = [200, 999, 1000, 2500, 4999]
        r = play(events=[(0, f"click Form1 {PLANE[0]} {PLANE[1]}")] +
                 [(t, f"click Form1 {PLANE[0]} {PLANE[1]}") for t in clicks], dumps=[0] + clicks + [5000])
        for t in clicks:
            self.assertNotIn('play "fall.mp3"', r.at(t)["sounds"], t)
        self.assertEqual(r.at(999)["sprites"]["Image6"]["Top"], 450 - 4 * 30)
        self.assertFalse(sprite(r.at(5000), 6)["Visible"])

    def test_the_sprites_under_the_plane_do_not_release(self):
        # The bomb sprite and the labels take clicks and do nothing with them.
        d = play(events=[(0, "click Form1 30 30")], dumps=[0]).at(0)
        self.assertFalse(sprite(d, 6)["Visible"])


if __name__ == "__main__":
    unittest.main()


class LabelSizes(SimCase):
    """A label is as wide as its text in the HUD's font, from the game's own metrics of that font,
    not from whatever font the machine offers: a press just inside a label's edge lands on it, one
    pixel further out on the sea, where it steers."""

    def test_a_press_just_past_the_score_label_steers(self):
        # "SCORE: 0" in 36-point bold is 221 x 48 from the label's corner at 16, 16.
        for x, y, steers in ((236, 30, False), (237, 30, True), (20, 63, False), (20, 64, True)):
            with self.subTest(x=x, y=y):
                d = play(events=[(0, f"down Form1 {x} {y} 2")], dumps=[0]).at(0)
                self.assertEqual(d["labels"]["Label1"], "SCORE: 0")
                self.assertEqual(d["vars"]["PlaneDx"], 30 if steers else 0)

    def test_the_fonts_of_the_machine_change_no_press(self):
        # Presses across the right edges of the three labels while their numbers grow: the right
        # button, a dump, then the left button to stop the plane again if it went to the sea.
        lines = [START]
        for k in range(60):
            t = 40 + 80 * k
            for left, width in ((16, 221), (408, 221), (736, 291)):
                x = left + width - 30 + k
                lines += [f"{t} down Form1 {x} 30 2", f"{t} up Form1 {x} 30 2", f"{t} dump",
                          f"{t} down Form1 {x} 30 1", f"{t} up Form1 {x} 30 1"]
        script = "\n".join(lines) + "\n"
        found = subprocess.run(["fc-list", ":family=IPAGothic", "file"], capture_output=True, text=True).stdout
        other = found.split(":")[0].strip() if found.strip() else ""
        if not os.path.isfile(other):
            self.skipTest("no IPAGothic to offer in place of IPAPGothic")
        folder = self.tmpdir()
        os.symlink(other, os.path.join(folder, os.path.basename(other)))
        conf = os.path.join(folder, "fonts.conf")
        with open(conf, "w") as f:
            f.write(f'<?xml version="1.0"?><fontconfig><dir>{folder}</dir>'
                    f'<cachedir>{folder}/cache</cachedir></fontconfig>\n')
        outputs = []
        for env in ({}, {"FONTCONFIG_FILE": conf}):
            cmd = [SIM] + (["--assets", ASSETS] if ASSETS else []) + ["--data-dir", self.tmpdir()]
            p = subprocess.run(cmd, input=script, capture_output=True, text=True, timeout=60,
                               env=dict(os.environ, **env))
            self.assertEqual(p.returncode, 0, p.stderr)
            outputs.append(p.stdout)
        self.assertTrue(outputs[0] == outputs[1], "a press over the HUD lands elsewhere with another font")
        steers = outputs[0].count('"PlaneDx":30')
        self.assertTrue(30 < steers < 150, steers)  # the sweep finds the labels and the sea
