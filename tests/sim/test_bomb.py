"""The bomb's flight, its one strike window, the hit and the burst."""
import unittest

from simlib import PLANE, SimCase, play, sprite
from test_crash import wander

CLICK = f"click Form1 {PLANE[0]} {PLANE[1]}"
ON_PLANE = "click Form1 550 600"  # on the plane at Left 488 and at its put-back Left 472


class Flight(SimCase):
    def test_a_miss_climbs_30_a_tick_and_is_gone_at_1400_ms(self):
        # Released at 3000: at its strike test the ship lies far below (Top 540).
        r = play(events=[(3000, ON_PLANE)], dumps=range(3000, 4601, 100))
        tops = {t: sprite(r.at(t), 6)["Top"] for t in range(3000, 4400, 200)}
        self.assertEqual(list(tops.values()), [450, 420, 390, 360, 330, 300, 270])
        self.assertTrue(sprite(r.at(4300), 6)["Visible"])   # 210 above the plane, still shown
        d = r.at(4400)
        self.assertFalse(sprite(d, 6)["Visible"])
        self.assertFalse(d["timers"]["Timer5"]["Enabled"])
        self.assertEqual(r.at(3000)["sounds"][-1], 'play "fall.mp3"')
        for t in range(3100, 4601, 100):
            self.assertNotIn('play "bomb2.mp3"', r.at(t)["sounds"])
            self.assertEqual(r.at(t)["vars"]["BurstFrame"], 0)
        # The field is free again at once.
        r = play(events=[(3000, ON_PLANE), (4400, ON_PLANE)], dumps=[4400])
        self.assertTrue(sprite(r.at(4400), 6)["Visible"])
        self.assertEqual(sprite(r.at(4400), 6)["Top"], 450)

    def test_hit_timeline(self):
        # Released at 0 from the plane at 488: the strike test at 1000 finds the ship's Top at 160.
        r = play(events=[(0, CLICK)], dumps=[999, 1000, 1999, 2000, 3000, 4000, 4999, 5000])
        d = r.at(1000)
        b = sprite(d, 6)
        self.assertEqual((b["Left"], b["Top"], b["Picture"], b["Width"]), (578, 300, "Form8", 30))
        self.assertEqual(d["vars"]["Score"], 12 + 500)
        self.assertEqual(d["labels"]["Label1"], "SCORE: 512")
        self.assertEqual((d["vars"]["BurstFrame"], d["vars"]["TargetHits"]), (1, 1))
        self.assertEqual([s for s in d["sounds"] if s.startswith("play")], ['play "bomb2.mp3"'])
        self.assertTrue(d["timers"]["Timer5"]["Enabled"] and d["timers"]["Timer6"]["Enabled"])
        self.assertEqual(sprite(r.at(1999), 6)["Picture"], "Form8")
        for t, frame, picture in ((2000, 2, "Form9/0"), (3000, 3, "Form9/1"), (4000, 4, "Form9/2")):
            d = r.at(t)
            b = sprite(d, 6)
            self.assertEqual((d["vars"]["BurstFrame"], b["Picture"]), (frame, picture))
            self.assertEqual((b["Left"], b["Top"], b["Width"], b["Height"]), (578, 300, 200, 200))
        self.assertTrue(sprite(r.at(4999), 6)["Visible"])
        d = r.at(5000)
        b = sprite(d, 6)
        self.assertEqual((b["Visible"], b["Picture"], b["Width"], b["Height"], b["Left"]), (False, "Form8", 30, 55, 578))
        self.assertEqual(d["vars"]["BurstFrame"], 0)
        self.assertFalse(d["timers"]["Timer5"]["Enabled"] or d["timers"]["Timer6"]["Enabled"])

    def test_strike_window_edges(self):
        # Release time -> the ship's Top at the strike test 1000 ms later, and whether it is hit.
        cases = [
            (1020, 290, True),
            (1100, 300, False),   # the bomb's top on the ship's top edge
            (16880, 110, True),
            (16800, 100, False),  # the bomb's top on the ship's bottom edge
        ]
        for release, ship_top, hit in cases:
            with self.subTest(release=release):
                r = play(events=[(release, ON_PLANE)], dumps=[release + 999, release + 1000, release + 1600])
                self.assertEqual(sprite(r.at(release + 999), 1)["Top"], ship_top)
                self.assertEqual(r.at(release + 1000)["vars"]["TargetHits"], 1 if hit else 0)
                # No other tick of the flight strikes.
                self.assertEqual(r.at(release + 1600)["vars"]["TargetHits"], 1 if hit else 0)


class Bonus(SimCase):
    def test_a_hit_scores_100_for_each_plane_left(self):
        # Five planes: 500 (the hit timeline above). For one plane left, search games steered at
        # random for a moment with one plane left and the ship in the strike window 1000 ms later.
        for seed in range(40):
            events = wander(seed)
            quiet = play(events=events, until=60000, every=20)
            by_t = {d["t"]: d for d in quiet.dumps}
            found = [t for t in range(0, 59000, 20)
                     if by_t[t]["vars"]["PlanesLeft"] == 1 and by_t[t]["timers"]["Timer1"]["Enabled"]
                     and 100 < sprite(by_t[t + 1000], 1)["Top"] < 300
                     and 152 < sprite(by_t[t], 2)["Left"] + 115 < 1152]
            if found:
                break
        else:
            self.fail("no game with one plane left met the ship")
        release = found[0]
        x = int(sprite(by_t[release], 2)["Left"]) + 60
        r = play(events=events + [(release, f"click Form1 {x} 600")], dumps=[release, release + 999, release + 1000])
        self.assertTrue(sprite(r.at(release), 6)["Visible"])
        before, after = r.at(release + 999), r.at(release + 1000)
        self.assertEqual(after["vars"]["PlanesLeft"], 1)
        self.assertEqual(after["vars"]["TargetHits"], 1)
        tick_point = 1 if (release + 1000) % 80 == 0 else 0  # a main tick at the same moment
        self.assertEqual(after["vars"]["Score"] - before["vars"]["Score"], 100 + tick_point)

if __name__ == "__main__":
    unittest.main()
