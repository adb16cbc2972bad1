#!/usr/bin/python3
"""End-to-end tests of the real game's sound, written to a file by SDL's disk audio driver
(raw signed 16-bit stereo at 44.1 kHz). Real X input under Xvfb.

    sound_e2e.py CASE --tarvik PATH --xclose PATH --assets DIR

Cases: engine_drone_has_no_gap, no_sound_card_is_one_line.
Exit 0: passed; 77: a tool is missing (skipped); anything else: failed.
"""
import array
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import Game, Xvfb, check, close  # noqa: E402

RATE = 44100
FRAME = 4            # bytes: two channels of 16 bits
QUIET = 100          # |sample| at or below this on both channels counts as silence (-50 dBFS)


def frames(path):
    """The samples written so far, as one array of interleaved left/right values."""
    a = array.array("h")
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return a
    a.frombytes(data[:len(data) // FRAME * FRAME])
    if sys.byteorder != "little":
        a.byteswap()
    return a


def first_sound(a):
    """Index of the first frame above the silence level, or None."""
    for i in range(0, len(a), 2):
        if abs(a[i]) > QUIET or abs(a[i + 1]) > QUIET:
            return i // 2
    return None


def longest_silence(a, start, count):
    """(length, first frame) of the longest run of silent frames in [start, start + count)."""
    best = (0, start)
    run = 0
    for i in range(2 * start, 2 * (start + count), 2):
        if abs(a[i]) <= QUIET and abs(a[i + 1]) <= QUIET:
            run += 1
            if run > best[0]:
                best = (run, i // 2 - run + 1)
        else:
            run = 0
    return best


def engine_drone_has_no_gap(args, work):
    """The engine drone is restarted by a watchdog that looks every 100 ms whether its 4 s
    pass has ended; the sound device carries it across that wait. In 10 s of play from the
    first sound, nothing is silent for 20 ms or more."""
    raw = os.path.join(work, "sound.raw")
    seconds = 10
    with Xvfb() as xs:
        # SDL's disk driver paces itself at the audio rate, as a sound card would.
        game = Game(args.tarvik, work, xs.display, extra_env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": raw})
        try:
            fid = e2e.start_play(xs.display, game)
            deadline = time.monotonic() + seconds + e2e.PATIENCE
            while True:
                a = frames(raw)
                start = first_sound(a)
                if start is not None and len(a) // 2 >= start + seconds * RATE:
                    break
                check(time.monotonic() < deadline, f"only {len(a) // 2 / RATE:.1f} s of sound were written")
                check(game.proc.poll() is None, f"the game ended during play: {game.errors()}")
                time.sleep(0.5)
            close(args, xs.display, fid)
            check(e2e.ended(game, "the play field was closed") == 0, f"no clean exit: {game.errors()}")
        finally:
            game.stop()
    gap, at = longest_silence(a, start, seconds * RATE)
    where = f"{(at - start) / RATE:.3f} s after the first sound"
    print(f"longest silence in {seconds} s of play: {gap} frames ({gap * 1000 / RATE:.1f} ms), {where}")
    check(gap * 1000 < 20 * RATE, f"the sound falls silent for {gap * 1000 / RATE:.1f} ms, {where}")


def no_sound_card_is_one_line(args, work):
    """A machine whose sound system has no device: the game plays silent and says so in one
    line, and ALSA's own reports of each failed step stay out of the player's terminal. ALSA is
    given a configuration with no devices at all, so the open fails on any machine."""
    empty = os.path.join(work, "asound.conf")
    with open(empty, "w"):
        pass
    with Xvfb() as xs:
        game = Game(args.tarvik, work, xs.display, extra_env={"SDL_AUDIODRIVER": "alsa", "ALSA_CONFIG_PATH": empty})
        try:
            fid = e2e.start_play(xs.display, game)  # the device opens with the first game
            e2e.wait_for(lambda: "no audio device" in game.errors() or game.proc.poll() is not None)
            close(args, xs.display, fid)
            check(e2e.ended(game, "the play field was closed") == 0, f"no clean exit: {game.errors()}")
            lines = game.errors().splitlines()
        finally:
            game.stop()
    check(not any("ALSA lib" in line for line in lines), f"ALSA's own messages reached stderr: {lines[:5]}")
    check(len(lines) == 1 and "no audio device" in lines[0], f"not one line about the sound: {lines}")


CASES = {f.__name__: f for f in (engine_drone_has_no_gap, no_sound_card_is_one_line)}


if __name__ == "__main__":
    sys.exit(e2e.main(CASES, tools=("Xvfb", "xdotool", "xwininfo")))
