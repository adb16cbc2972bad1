"""The ship's damage ladder and the stage advance."""
import unittest

from campaign import campaign
from simlib import SimCase, play, sprite

RESET = {2: (472, 480), 3: (95, 168), 4: (920, 672), 5: (552, -280)}  # Left, Top


def ladder_picture(hits, ships_sunk, flame_tick):
    t = ships_sunk % 3
    if hits > 6:
        return f"Form10/{4 * t + 3}"
    if hits > 4:
        return f"Form10/{4 * t + 1 + flame_tick % 2}"
    if hits > 2:
        return f"Form10/{4 * t + flame_tick % 2}"
    return f"Form4/{t}"


class DamageLadder(SimCase):
    @classmethod
    def setUpClass(cls):
        cls.events, cls.hits, cls.sinks = campaign(4)
        end = 80 * cls.sinks[-1] + 1200
        cls.r = play(events=cls.events, until=end, every=80)
        cls.ticks = [cls.r.at(t) for t in range(0, end + 1, 80)]

    def test_every_pass_is_a_hit_and_no_plane_is_lost(self):
        hit_counts = [d["vars"]["TargetHits"] for d in self.ticks]
        self.assertEqual(max(hit_counts), 7)
        self.assertTrue(all(d["vars"]["PlanesLeft"] == 5 for d in self.ticks))
        for k in self.hits:
            self.assertEqual(self.ticks[k + 1]["vars"]["TargetHits"] % 8, (self.hits.index(k) + 1) % 8, k)

    def test_ladder_picture_and_flame_tick_on_every_tick(self):
        for a, d in zip(self.ticks[1:], self.ticks[2:]):
            v = d["vars"]
            if v["ShipsSunk"] != a["vars"]["ShipsSunk"]:
                continue  # the sinking tick, below
            h = v["TargetHits"]
            burning = 2 < h < 7
            self.assertEqual(v["FlameTick"], a["vars"]["FlameTick"] + (1 if burning else 0), d["t"])
            self.assertEqual(sprite(d, 1)["Picture"], ladder_picture(h, v["ShipsSunk"], v["FlameTick"]), d["t"])
            self.assertEqual((sprite(d, 1)["Width"], sprite(d, 1)["Height"]), (1000, 200))

    def test_sinking_brings_the_next_stage(self):
        for n, s in enumerate(self.sinks, start=1):
            before, d = self.ticks[s - 1], self.ticks[s]
            v = d["vars"]
            self.assertEqual(v["ShipsSunk"], n)
            self.assertEqual((v["TargetHits"], v["PlanesLeft"], v["CrashFrame"]), (0, 5, 0))
            self.assertEqual(v["FlameTick"], before["vars"]["FlameTick"])   # not reset
            # The eighth hit (500 with five planes) and the tick's point: a sinking scores nothing.
            self.assertEqual(v["Score"], before["vars"]["Score"] + 500 + 1)
            self.assertEqual(v["PlaneDx"], before["vars"]["PlaneDx"])
            ship = sprite(d, 1)
            self.assertEqual((ship["Picture"], ship["Left"], ship["Top"]), (f"Form4/{n % 3}", 152, -250))
            for f in (3, 4, 5):
                self.assertEqual(sprite(d, f)["Picture"], f"Form3/{n % 4}")
            for i, (left, top) in RESET.items():
                self.assertEqual((sprite(d, i)["Left"], sprite(d, i)["Top"]), (left, top), (s, i))
            self.assertEqual(d["labels"]["Label2"], "PLANE: 5")
            # The eighth hit's burst goes on through the sinking, from the plain bomb picture.
            self.assertEqual(sprite(d, 6)["Picture"], "Form8")
            self.assertTrue(sprite(d, 6)["Visible"])
            self.assertEqual(v["BurstFrame"], 1)
            self.assertEqual(sprite(self.ticks[s + 12], 6)["Picture"], "Form9/0")

    def test_a_type_2_ship_at_five_or_six_hits_holds_one_picture(self):
        shown = {sprite(d, 1)["Picture"] for d in self.ticks if d["vars"]["ShipsSunk"] == 2 and
                 d["vars"]["TargetHits"] in (5, 6)}
        self.assertEqual(shown, {"Form10/9", "Form10/10"})


class Pairing(SimCase):
    def test_ship_type_and_fighters_over_twelve_sinkings(self):
        events, hits, sinks = campaign(12)
        r = play(events=events, dumps=[80 * s for s in sinks])
        for n, s in enumerate(sinks, start=1):
            d = r.at(80 * s)
            self.assertEqual(d["vars"]["ShipsSunk"], n)
            self.assertEqual(sprite(d, 1)["Picture"], f"Form4/{n % 3}", n)
            self.assertEqual(sprite(d, 3)["Picture"], f"Form3/{n % 4}", n)


if __name__ == "__main__":
    unittest.main()
