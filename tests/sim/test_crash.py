"""Fighters against the plane: the sampled collision check, the crash, the game over."""
import random
import unittest

from simlib import SEA, SimCase, play, run, sprite

RESET = {2: (472, 480), 3: (95, 168), 4: (920, 672), 5: (552, -280)}  # Left, Top


def box(d, n):
    s = sprite(d, n)
    return s["Left"], s["Top"], s["Left"] + s["Width"], s["Top"] + s["Height"]


def fighters_inside(d):
    """How many fighters have a corner strictly inside the plane."""
    pl, pt, pr, pb = box(d, 2)
    count = 0
    for n in (3, 4, 5):
        l, t, r, b = box(d, n)
        if any(pl < x < pr and pt < y < pb for x, y in ((r, b), (l, b), (r, t), (l, t))):
            count += 1
    return count


def parked(k):
    """Steer k notches right (k < 0: left) from the start, then stop: the plane parks."""
    if k == 0:
        return []
    b = 2 if k > 0 else 1
    return [(0, f"down Form1 {SEA[0]} {SEA[1]} {b}"), (abs(k) * 80 - 40, f"down Form1 {SEA[0]} {SEA[1]} {3 - b}")]


def wander(seed):
    """Seeded random steering: presses on the sea and drags over the field."""
    rnd = random.Random(seed)
    events, t = [], 0
    while t < 45000:
        t += rnd.randrange(40, 900)
        if rnd.random() < 0.5:
            events.append((t, f"down Form1 {SEA[0]} {SEA[1]} {rnd.choice((1, 2))}"))
        else:
            events.append((t, f"move Form1 {rnd.randrange(1280)} {rnd.randrange(768)} {rnd.choice((1, 2))}"))
    return events


class CollisionSamples(SimCase):
    def test_a_crash_comes_exactly_at_a_sample_with_a_corner_strictly_inside(self):
        # Many parked positions; at every sample of the collision check the positions in the
        # dump are those the check saw (the main tick runs first at equal times).
        seen = {"hits": 0, "two_inside": 0, "inside_while_crashing": 0}
        plans = [parked(k) for k in range(-17, 19, 3)] + [wander(seed) for seed in range(24)]
        for k, events in enumerate(plans):
            r = play(events=events, until=45000, dumps=[t for n in range(1, 31) for t in (1500 * n - 1, 1500 * n)])
            for n in range(1, 31):
                before, after = r.at(1500 * n - 1), r.at(1500 * n)
                if not after["timers"]["Timer1"]["Enabled"] and not before["timers"]["Timer1"]["Enabled"]:
                    break
                inside = fighters_inside(after)
                crashed = before["vars"]["CrashFrame"] == 0 and after["vars"]["CrashFrame"] == 1
                if before["vars"]["CrashFrame"] != 0:
                    self.assertNotEqual(after["vars"]["CrashFrame"], 1, f"k={k} t={1500 * n}")
                    seen["inside_while_crashing"] += inside > 0
                    continue
                self.assertEqual(crashed, inside > 0, f"k={k} t={1500 * n} inside={inside}")
                if crashed:
                    seen["hits"] += 1
                    seen["two_inside"] += inside > 1
                    self.assertEqual(after["vars"]["PlanesLeft"], before["vars"]["PlanesLeft"] - 1)
                    self.assertEqual(after["sounds"], ['play "bomb.wav"'] if 1500 * n % 100 else after["sounds"])
        self.assertGreater(seen["hits"], 20)
        self.assertGreater(seen["two_inside"], 0, "no sample with two fighters inside was met")
        self.assertGreater(seen["inside_while_crashing"], 0)

    def test_corners_on_the_planes_border_never_hit(self):
        # At Left 920 the plane lines up with a fighter column: that fighter's corners lie on
        # its borders and the other fighters' columns miss it. Reach 920 from the right edge.
        events = [(0, f"down Form1 {SEA[0]} {SEA[1]} 2"), (1530, f"down Form1 {SEA[0]} {SEA[1]} 1"),
                  (1530, f"down Form1 {SEA[0]} {SEA[1]} 1"), (1850, f"down Form1 {SEA[0]} {SEA[1]} 2")]
        r = play(events=events, until=120000, every=1500)
        self.assertEqual(sprite(r.at(3000), 2)["Left"], 920)
        overlapping = 0
        for d in r.dumps:
            self.assertEqual(d["vars"]["PlanesLeft"], 5, d["t"])
            l, t, _, _ = box(d, 4)
            overlapping += l == 920 and 230 < t < 730
        self.assertGreater(overlapping, 3)  # the fighter did pass through the plane

    def test_the_checks_keep_their_beat_from_launch_not_from_start(self):
        # Left alone, the fighter above the plane is caught by the first check that finds it
        # inside. The checks fall on whole multiples of 1.5 s of the program's clock, however
        # late Start came: Start at 100 is caught 1.4 s later, at 1500.
        for start, crash in ((0, 1500), (100, 1500), (1600, 3000), (2900, 4500)):
            lines = [f"{start} click Form11 500 660"] + [f"{t} dump" for t in range(start, start + 3001, 100)]
            lines += [f"{t} dump" for t in (crash - 1, crash)]
            r = run(sorted(lines, key=lambda l: int(l.split()[0])))
            first = next(d["t"] for d in r.dumps if d["vars"]["CrashFrame"] == 1)
            self.assertEqual(first, crash, f"Start at {start}")
            self.assertEqual(r.at(crash - 1)["vars"]["CrashFrame"], 0, f"Start at {start}")


class CrashSequence(SimCase):
    @classmethod
    def setUpClass(cls):
        cls.r = play(until=60000, every=100)

    def test_one_crash_frame_by_frame(self):
        # No input: the fighter above the plane hits it at the first sample, 1500 ms.
        r = self.r
        self.assertEqual(r.at(1400)["vars"]["CrashFrame"], 0)
        timeline = [(1500, 1, "Form5/0"), (2500, 2, "Form5/1"), (3500, 3, "Form5/2"), (4500, 4, "Form5/3"),
                    (5500, 0, "Form2")]
        for t, frame, picture in timeline:
            d = r.at(t)
            self.assertEqual(d["vars"]["CrashFrame"], frame, t)
            self.assertEqual(sprite(d, 2)["Picture"], picture, t)
            self.assertEqual(d["timers"]["Timer3"]["Enabled"], frame != 0, t)
        self.assertEqual(r.at(1500)["labels"]["Label2"], "PLANE: 4")
        d = r.at(5500)
        for n, (left, top) in RESET.items():
            self.assertEqual((sprite(d, n)["Left"], sprite(d, n)["Top"]), (left, top), n)
        # The rest of the game went on meanwhile.
        self.assertEqual(r.at(3000)["vars"]["Score"], 3000 // 80)

    def test_fifth_crash_ends_the_game_four_seconds_after_the_hit(self):
        r = self.r
        hits = [d for a, d in zip(r.dumps, r.dumps[1:]) if a["vars"]["CrashFrame"] == 0 and d["vars"]["CrashFrame"] == 1]
        self.assertEqual(len(hits), 5)
        last = hits[-1]
        self.assertEqual(last["labels"]["Label2"], "PLANE: 0")
        self.assertTrue(last["windows"]["Form1"])
        hit_t = last["t"]
        before, over = r.at(hit_t + 3900), r.at(hit_t + 4000)
        self.assertTrue(before["windows"]["Form1"])
        self.assertEqual(over["windows"], {"Form1": False, "Form11": False, "Form12": True})
        self.assertEqual(over["hiscore_writes"], [f" {over['vars']['HiScore']}"])
        self.assertFalse(over["timers"]["Timer1"]["Enabled"])
        self.assertFalse(over["timers"]["Timer4"]["Enabled"])
        self.assertTrue(over["timers"]["Timer2"]["Enabled"])
        # After the game: the sprites stand at the reset places, the check runs on, never hitting.
        after = [d for d in r.dumps if d["t"] >= hit_t + 4000]
        for d in after:
            for n, (left, top) in RESET.items():
                self.assertEqual((sprite(d, n)["Left"], sprite(d, n)["Top"]), (left, top))
            self.assertEqual(d["vars"]["CrashFrame"], 0)
            self.assertEqual(d["vars"]["Score"], over["vars"]["Score"])
            self.assertEqual(d["hiscore_writes"] if d is not over else [], [])
        self.assertGreater(after[-1]["t"] - over["t"], 6000)

    def test_closing_the_game_over_window_ends_without_writing_again(self):
        r = play(events=[(40000, "close Form12")], dumps=[39999])
        self.assertTrue(r.last["ended"])
        self.assertEqual(r.last["hiscore_writes"], [])


if __name__ == "__main__":
    unittest.main()
