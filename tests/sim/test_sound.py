"""Sound commands: the engine drone and its watchdog, and the effects."""
import os
import shutil
import unittest
import wave

from simlib import ASSETS, SimCase, play, run

ENGINE = "prop-plane.wav"
STATUS = f'status "{ENGINE}" mode'
RESTART = [STATUS, f'close "{ENGINE}"', f'play "{ENGINE}"']


def engine_ms(assets):
    with wave.open(os.path.join(assets, "sounds", ENGINE)) as w:
        return w.getnframes() * 1000 / w.getframerate()


class Watchdog(SimCase):
    def test_engine_restarts_within_one_poll_of_each_pass_end(self):
        length = engine_ms(ASSETS)
        r = play(until=int(3 * length) + 200, every=100)
        engine = {d["t"]: [s for s in d["sounds"] if ENGINE in s] for d in r.dumps}
        restarts = [t for t, sent in engine.items() if sent == RESTART]
        self.assertGreaterEqual(len(restarts), 2)
        start = 0
        for t in restarts:
            # The first poll at or after the end of the pass started at `start`.
            self.assertEqual(t, start + 100 * -(-int(length) // 100) if length % 100 else start + int(length))
            self.assertLess(t - (start + length), 100)
            start = t
        # Between restarts the watchdog only asks.
        for t, sent in list(engine.items())[1:]:
            if t not in restarts:
                self.assertEqual(sent, [STATUS], t)

    def test_no_engine_after_game_over(self):
        r = play(until=60000, every=500)
        over = next(d for d in r.dumps if d["windows"]["Form12"])
        later = [d for d in r.dumps if d["t"] > over["t"]]
        self.assertTrue(later)
        for d in later:
            self.assertEqual(d["sounds"], [])

    def test_missing_engine_file_plays_nothing_and_asks_every_100_ms(self):
        assets = os.path.join(self.tmpdir(), "assets")
        shutil.copytree(ASSETS, assets, ignore=shutil.ignore_patterns("*.png"))
        os.remove(os.path.join(assets, "sounds", ENGINE))
        r = run(["0 click Form11 500 660", "0 dump"] + [f"{t} dump" for t in range(100, 5001, 100)], assets=assets)
        self.assertEqual(r.status, 0, r.stderr)
        self.assertEqual(r.dumps[0]["sounds"], [f'play "{ENGINE}"'])
        for d in r.dumps[1:]:
            self.assertEqual([s for s in d["sounds"] if ENGINE in s], [STATUS], d["t"])


class Effects(SimCase):
    def test_release_hit_and_crash_sounds(self):
        # Released at 0: hit at 1000; the fighter above the plane hits it at 1500.
        r = play(events=[(0, "click Form1 600 600")], dumps=[0, 999, 1000, 1499, 1500])
        plays = {t: [s for s in r.at(t)["sounds"] if s.startswith("play")] for t in (0, 1000, 1500)}
        self.assertEqual(plays, {0: [f'play "{ENGINE}"', 'play "fall.mp3"'], 1000: ['play "bomb2.mp3"'],
                                 1500: ['play "bomb.wav"']})


if __name__ == "__main__":
    unittest.main()
