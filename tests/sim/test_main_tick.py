"""The main tick: scrolling and wrapping, the plane's step and clamp, the score."""
import unittest

from simlib import SEA, SimCase, play, sprite

STEP = {1: 10, 3: 30, 4: 50, 5: 20}
WRAP_TO = {1: -150, 3: 0, 4: 0, 5: 0}


def scrolled(top, n):
    top += STEP[n]
    return WRAP_TO[n] if top > 2000 else top


class Scrolling(SimCase):
    @classmethod
    def setUpClass(cls):
        # 40 s of play with no input, a dump after every main tick.
        cls.run_ = play(until=40000, every=80)
        # Until the fifth crash ends the game and stops the main tick.
        cls.ticks = [d for d in (cls.run_.at(t) for t in range(0, 40001, 80)) if d["timers"]["Timer1"]["Enabled"]]
        assert len(cls.ticks) > 420, len(cls.ticks)

    def test_ship_wraps_to_minus_150_on_its_216th_tick(self):
        tops = [sprite(d, 1)["Top"] for d in self.ticks]
        self.assertEqual(tops[:4], [40, 50, 60, 70])
        first = tops.index(-150)
        self.assertEqual(tops[first - 1], 2000)   # at 2000 it does not wrap
        self.assertEqual(first, 197)               # 40 + 197 x 10 = 2010
        self.assertEqual(tops[first + 215], 2000)
        self.assertEqual(tops[first + 216], -150)  # again on its 216th tick
        for a, b in zip(tops, tops[1:]):
            self.assertEqual(b, scrolled(a, 1))
        self.assertTrue(all(sprite(d, 1)["Left"] == 152 for d in self.ticks))

    def test_fighters_follow_the_scroll_table_between_put_backs(self):
        # Crashes put the fighters back; every other tick is one step of the table.
        stayed_at_2000 = {3: 0, 4: 0, 5: 0}
        for a, b in zip(self.ticks, self.ticks[1:]):
            put_back = a["vars"]["CrashFrame"] == 4 and b["vars"]["CrashFrame"] == 0
            for n in (3, 4, 5):
                ta, tb = sprite(a, n)["Top"], sprite(b, n)["Top"]
                if put_back:
                    continue
                self.assertEqual(tb, scrolled(ta, n), f"Image{n} at t={b['t']}")
                if tb == 2000:
                    stayed_at_2000[n] += 1
        # A fighter stepping by 50 lands on 2000 exactly and waits a tick there.
        self.assertGreater(stayed_at_2000[4], 0)

    def test_score_counts_one_a_tick(self):
        for k, d in enumerate(self.ticks[:60]):
            self.assertEqual(d["vars"]["Score"], k)
            self.assertEqual(d["labels"]["Label1"], f"SCORE: {k}")
            self.assertEqual(d["vars"]["HiScore"], k)
            self.assertEqual(d["labels"]["Label3"], f"Hi-SCORE: {k}")


class PlaneClamp(SimCase):
    def test_plane_is_held_inside_0_to_1040_and_keeps_its_step(self):
        cases = [  # button, tick -> Left
            (2, {17: 998, 18: 1028, 19: 1040, 20: 1040, 25: 1040}),
            (1, {15: 38, 16: 8, 17: 0, 18: 0, 25: 0}),
        ]
        for button, expect in cases:
            with self.subTest(button=button):
                r = play(events=[(0, f"down Form1 {SEA[0]} {SEA[1]} {button}")], until=25 * 80, every=80)
                for tick, left in expect.items():
                    d = r.at(tick * 80)
                    self.assertEqual(sprite(d, 2)["Left"], left, f"tick {tick}")
                    self.assertEqual(d["vars"]["PlaneDx"], 30 if button == 2 else -30)

    def test_a_still_plane_stays(self):
        r = play(until=800, every=80)
        self.assertTrue(all(sprite(d, 2)["Left"] == 488 for d in r.dumps))


if __name__ == "__main__":
    unittest.main()
