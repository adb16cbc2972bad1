"""The ship's damage ladder and the stage advance."""
import unittest

from campaign import campaign
from simlib import SimCase, play, sprite

RESET = {2: (472, 480), 3: (95, 168), 4: (920, 672), 5: (552, -280)}  # Left, Top


# The ship's picture after a main tick, for the hits on it, by ship type (ShipsSunk mod 3).
# Where the picture burns, a pair gives it for an even and for an odd FlameTick after the tick.
# Up to two hits the ship keeps the undamaged picture of its type.
LADDER = {
    0: ["Form4/0", "Form4/0", "Form4/0",
        ("Form10/0", "Form10/1"), ("Form10/0", "Form10/1"),
        ("Form10/1", "Form10/2"), ("Form10/1", "Form10/2"),
        "Form10/3"],
    1: ["Form4/1", "Form4/1", "Form4/1",
        ("Form10/4", "Form10/5"), ("Form10/4", "Form10/5"),
        ("Form10/5", "Form10/6"), ("Form10/5", "Form10/6"),
        "Form10/7"],
    2: ["Form4/2", "Form4/2", "Form4/2",
        ("Form10/8", "Form10/9"), ("Form10/8", "Form10/9"),
        ("Form10/9", "Form10/10"), ("Form10/9", "Form10/10"),
        "Form10/11"],
}


def ladder_picture(hits, ships_sunk, flame_tick):
    shown = LADDER[ships_sunk % 3][hits]
    return shown[flame_tick % 2] if isinstance(shown, tuple) else shown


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
        seen = set()
        for a, d in zip(self.ticks[1:], self.ticks[2:]):
            v = d["vars"]
            if v["ShipsSunk"] != a["vars"]["ShipsSunk"]:
                continue  # the sinking tick, below
            h = v["TargetHits"]
            burning = 2 < h < 7
            self.assertEqual(v["FlameTick"], a["vars"]["FlameTick"] + (1 if burning else 0), d["t"])
            self.assertEqual(sprite(d, 1)["Picture"], ladder_picture(h, v["ShipsSunk"], v["FlameTick"]), d["t"])
            self.assertEqual((sprite(d, 1)["Width"], sprite(d, 1)["Height"]), (1000, 200))
            seen.add((v["ShipsSunk"] % 3, h, v["FlameTick"] % 2 if burning else None))
        # Every rung of the ladder was tried on every ship type, both frames where it burns.
        self.assertEqual(seen, {(t, h, p) for t in range(3) for h in range(8)
                                for p in ((0, 1) if 2 < h < 7 else (None,))})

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


def corners(d, n):
    s = sprite(d, n)
    l, t = s["Left"], s["Top"]
    return [(l, t), (l + 250, t), (l, t + 250), (l + 250, t + 250)]


def plan_sinking_during_crash(lose_first):
    """A script in which the eighth hit sinks the ship while the plane's crash plays; with
    `lose_first`, the crash is that of the last plane. Returns (events, sinking tick)."""
    from campaign import SEA_DOWN, next_pass, park, probe
    events, after = [], 0
    if lose_first:
        # Left alone, the plane is lost four times; then it parks out of the fighters' way.
        quiet = probe(play, [], 60000)
        t_q = next(80 * k for k, d in enumerate(quiet) if d["vars"]["PlanesLeft"] == 1 and
                   d["vars"]["CrashFrame"] == 0 and 80 * k > 1000)
        for j in range(60):
            trial = park(t_q + 80 * j, 472)
            ticks = probe(play, trial, t_q + 80 * j + 12000)
            if all(d["vars"]["PlanesLeft"] == 1 for d in ticks[t_q // 80:]) and \
                    ticks[-1]["sprites"]["Image2"]["Left"] == 920:
                events, after = trial, t_q + 80 * j + 3000
                break
        else:
            raise AssertionError("the plane found no way out of the fighters' way")
    else:
        events, after = park(0, 488), 2000
    # Seven hits, one a pass, each when the burst of the last is over.
    for _ in range(7):
        ticks = probe(play, events, after + 40000)
        k = next_pass(ticks, after)
        release = 80 * k + 20 - 1000
        x = int(ticks[release // 80]["sprites"]["Image2"]["Left"]) + 60
        events = events + [(release, f"click Form1 {x} 600")]
        after = 80 * k + 20 + 4000
    ticks = probe(play, events, after + 40000)
    k8 = next_pass(ticks, after)
    release = 80 * k8 + 20 - 1000
    # Leave the safe place for one where a fighter will be inside the plane at a collision
    # check less than four seconds before the hit.
    hit = 80 * k8 + 20
    for sample in range(1500 * (hit // 1500), hit - 4000, -1500):
        seen = ticks[sample // 80]  # the fighters as the check at `sample` finds them
        for k in sorted(range(-4, 30), key=abs):
            left = 920 - 30 * k
            if not any(left < x < left + 250 and 480 < y < 730 for n in (3, 4, 5)
                       for x, y in corners(seen, n)):
                continue
            go, stop = (1, 2) if k > 0 else (2, 1)
            m = sample // 80 - abs(k) - 1  # arrive one tick before the check
            trial = events + [(80 * m + 10, f"{SEA_DOWN} {go}"), (80 * (m + abs(k)) + 10, f"{SEA_DOWN} {stop}")]
            probed = probe(play, trial, release)
            x = int(probed[release // 80]["sprites"]["Image2"]["Left"]) + 60
            trial.append((release, f"click Form1 {x} 600"))
            probed = probe(play, trial, 80 * (k8 + 1))
            if probed[k8]["vars"]["CrashFrame"] != 0 and probed[k8 + 1]["vars"]["ShipsSunk"] == 1:
                return trial, k8 + 1
    raise AssertionError("no moment found for a crash during the sinking")


class SinkingDuringCrash(SimCase):
    def test_a_sinking_calls_off_the_crash_even_of_the_last_plane(self):
        for lose_first in (False, True):
            with self.subTest(last_plane=lose_first):
                events, s = plan_sinking_during_crash(lose_first)
                r = play(events=events, until=80 * s + 8000, every=80)
                before, d = r.at(80 * (s - 1)), r.at(80 * s)
                self.assertNotEqual(before["vars"]["CrashFrame"], 0)
                self.assertEqual(before["vars"]["PlanesLeft"], 0 if lose_first else before["vars"]["PlanesLeft"])
                self.assertEqual((d["vars"]["CrashFrame"], d["vars"]["PlanesLeft"]), (0, 5))
                self.assertFalse(d["timers"]["Timer3"]["Enabled"])
                self.assertEqual(sprite(d, 2)["Picture"], "Form2")
                for i, (left, top) in RESET.items():
                    self.assertEqual((sprite(d, i)["Left"], sprite(d, i)["Top"]), (left, top))
                # The crash's end step never comes; the game goes on.
                for later in r.dumps[s + 1:]:
                    self.assertTrue(later["windows"]["Form1"])
                    self.assertTrue(later["timers"]["Timer1"]["Enabled"])
                    self.assertEqual(later["hiscore_writes"], [])
