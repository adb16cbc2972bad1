#!/usr/bin/python3
"""End-to-end tests of what surrounds play in the real game, on a desktop: the keys, the pause
(also when the play field is minimised), full screen, sound off, the remembered play field,
and the windows grown on a high-density screen. Real X input under Xvfb with a window manager
(openbox), which minimises, focuses and fills the screen as a desktop does.

    shell_e2e.py CASE --tarvik PATH --xclose PATH --assets DIR

Cases: keys_on_the_title, pause_while_minimised, pause_and_resume, fullscreen_and_size_remembered,
mute_remembered, windows_grow_on_a_large_screen.
Exit 0: passed; 77: a tool is missing (skipped); anything else: failed.
"""
import array
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import (PATIENCE, SEA, Game, WindowManager, Xvfb, check, click, close, count, ended,  # noqa: E402
                 press, screenshot, wait_window, x)
from play_e2e import plane_centre  # noqa: E402

START = (516, 668)  # the middle of 開始 on the title window
TICKS_PER_SECOND = 12.5  # the main tick, one point each
DIM_SEA = (0, 96, 96)  # the sea, dimmed while paused


def desktop(work):
    """An X server with a window manager."""
    class Desktop:
        def __enter__(self):
            self.xs = Xvfb().__enter__()
            try:
                self.wm = WindowManager(self.xs.display, os.path.join(work, "wm-home")).__enter__()
            except BaseException:
                self.xs.__exit__(None, None, None)
                raise
            return self.xs

        def __exit__(self, *exc):
            self.wm.__exit__(*exc)
            self.xs.__exit__(*exc)
    return Desktop()


def start_play(xs, game):
    """A click on Start. A window manager that has just mapped a window and is handing it the
    focus may take a click for itself (openbox, now and then, on a busy machine): the click
    waits for the window to be active, and is made again while play does not come up."""
    return e2e.start_play(xs.display, game, activate=True)


def stored_score(game):
    with open(game.hiscore_file) as f:
        return int(f.read().split("KEY=")[1])


def wait_for(what, probe, timeout=PATIENCE):
    """What `probe` gives once it gives something, or a false value after `timeout` seconds. A
    window not yet back on the screen cannot be looked at: that counts as nothing yet."""
    return e2e.wait_for(probe, timeout)


def saved_at(game):
    """When the best score's file is first seen (a game on a fresh data folder writes it as its
    play field closes): the moment the score is fixed, at the latest."""
    check(e2e.wait_for(lambda: os.path.exists(game.hiscore_file)), "no best score written at the close")
    return time.monotonic()


def keys_on_the_title(args, work):
    """Enter, and in another run Space, press Start on the title window, as a click does."""
    with desktop(work) as xs:
        for n, key in enumerate(("Return", "space")):
            game = Game(args.tarvik, os.path.join(work, key), xs.display)
            try:
                fid = e2e.start_play(xs.display, game, key=key)
                _, w, h = wait_window(xs.display, "Form1", game)
                check((w, h) == (1280, 768), f"{key}: play field is {w} x {h}")
                check(e2e.find_window(xs.display, "TARVIK") is None, f"{key}: the title is still up")
                close(args, xs.display, fid)
                check(ended(game, "the play field was closed") == 0, f"{key}: no clean exit: {game.errors()}")
            finally:
                game.stop()


def pause_while_minimised(args, work):
    """Some play (20 points seen on the HUD), three seconds minimised, then back: the game waited
    meanwhile (the stored score holds no more ticks than the time it was not minimised has), and
    it still waits, dimmed, until the player resumes."""
    with desktop(work) as xs:
        game = Game(args.tarvik, work, xs.display)
        try:
            began = time.monotonic()  # before Start: no tick before this
            fid = start_play(xs, game)
            e2e.wait_points(xs.display, fid, 20)
            x(xs.display, "xdotool", "windowminimize", "--sync", fid)
            minimised = time.monotonic()
            time.sleep(3.0)
            x(xs.display, "xdotool", "windowactivate", "--sync", fid)
            dimmed = wait_for("dimmed", lambda: count(screenshot(xs.display, fid), DIM_SEA) > 1280 * 768 // 4)
            time.sleep(1.0)
            close(args, xs.display, fid)
            closed = saved_at(game)
            check(ended(game, "the play field was closed") == 0, f"no clean exit: {game.errors()}")
            score = stored_score(game)
            # Not minimised: from Start to the minimising, and a moment for the game to notice it.
            played = minimised - began + 0.5
            print(f"score after 20 points or more of play ({played:.1f} s at most), {closed - minimised:.1f} s "
                  f"minimised and back (paused): {score}")
            check(score <= played * TICKS_PER_SECOND + 2, f"the clock ran while minimised: score {score}")
            check(score >= 20, f"the points seen before minimising were not kept: score {score}")
            check(dimmed, "the play field was not shown dimmed after coming back")
        finally:
            game.stop()


def pause_and_resume(args, work):
    """P pauses: the field dims under the line "PAUSED"; a click resumes and goes no further (a
    right press that would steer does not); Esc pauses and P resumes. Only the time not paused
    counts."""
    with desktop(work) as xs:
        game = Game(args.tarvik, work, xs.display)
        try:
            began = time.monotonic()  # before Start: no tick before this
            fid = start_play(xs, game)
            e2e.wait_points(xs.display, fid, 3)
            before = wait_for("plane", lambda: plane_centre(screenshot(xs.display, fid)))  # nothing steers it
            check(before, "the plane is not to be seen")
            press(xs.display, fid, "p")
            shot = wait_for("dimmed", lambda: (lambda s: s if count(s, DIM_SEA) > 1280 * 768 // 4 else None)(
                screenshot(xs.display, fid)))
            check(shot, "P did not dim the play field")
            paused = [time.monotonic()]  # from here until the resume is given, surely paused
            white = count(shot, (255, 255, 255), (0, 340, 1280, 420))
            check(white > 500, f"no pause line over the field ({white} white pixels)")
            check(count(shot, SEA) == 0, "sea pixels left undimmed")
            time.sleep(2.0)
            paused[0] = time.monotonic() - paused[0]
            click(xs.display, fid, 10, 700, button=3)  # on the open sea: would steer right
            undimmed = wait_for("resumed", lambda: count(screenshot(xs.display, fid), SEA) > 1280 * 768 // 4)
            check(undimmed, "a click did not resume play")
            e2e.wait_points(xs.display, fid, 8)  # ticks enough for a steer to show
            after = wait_for("plane", lambda: plane_centre(screenshot(xs.display, fid)))
            check(after, "the plane is not to be seen")
            # A right steer would have moved the plane 30 pixels a tick to the right, eight ticks by
            # now. Less than that is the picture changing under the measure (a crash frame, a fighter
            # passing by) or a crash putting the plane back a little to the left.
            check(after - before < 60, f"the click that resumed steered the plane: {before:.0f} then {after:.0f}")
            press(xs.display, fid, "Escape")
            check(wait_for("dimmed", lambda: count(screenshot(xs.display, fid), DIM_SEA) > 1280 * 768 // 4),
                  "Esc did not pause")
            paused.append(time.monotonic())
            time.sleep(1.0)
            paused[1] = time.monotonic() - paused[1]
            press(xs.display, fid, "p")
            check(wait_for("resumed", lambda: count(screenshot(xs.display, fid), SEA) > 1280 * 768 // 4),
                  "P did not resume")
            close(args, xs.display, fid)
            closed = saved_at(game)
            check(ended(game, "the play field was closed") == 0, f"no clean exit: {game.errors()}")
            score = stored_score(game)
            # The game's clock runs no faster than the wall clock; of the time from Start to the
            # close it can only have counted what was not surely paused.
            played = closed - began - sum(paused)
            print(f"score after {closed - began:.1f} s, {sum(paused):.1f} s of them paused: {score}")
            check(score <= played * TICKS_PER_SECOND + 2, f"the clock ran while paused: score {score}, "
                                                          f"{played:.1f} s not paused")
        finally:
            game.stop()


def geometry(display, wid):
    """(x, y, width, height) of a window's client area on the screen."""
    info = {}
    for line in x(display, "xwininfo", "-id", wid).decode().splitlines():
        key, _, value = line.strip().partition(":")
        info[key.strip()] = value.strip()
    return (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]), int(info["Width"]),
            int(info["Height"]))


def fullscreen_and_size_remembered(args, work):
    """F11 fills the screen with the play field, aspect kept and the sea round it; F11 again
    gives the window back. The size and place the player gives it, and full screen, come back
    in the next runs; Alt+Enter works as F11."""
    with desktop(work) as xs:
        game = Game(args.tarvik, work, xs.display)
        try:
            fid = start_play(xs, game)
            press(xs.display, fid, "F11")
            got = wait_for("full", lambda: geometry(xs.display, fid) == (0, 0, 1920, 1080))
            check(got, f"F11: the play field is at {geometry(xs.display, fid)}, not the whole 1920 x 1080 screen")
            shot = wait_for("drawn", lambda: (lambda s: s if count(s, SEA, (0, 0, 50, 1080)) == 50 * 1080 else None)(
                screenshot(xs.display, fid)))
            check(shot, "no sea-coloured border beside the field at full screen")
            check(count(shot, e2e.HUD_BLUE, (60, 0, 1860, 100)) > 2000, "no HUD on the full-screen field")
            press(xs.display, fid, "F11")
            check(wait_for("back", lambda: geometry(xs.display, fid)[2:] == (1280, 768)),
                  f"F11 again: the play field is {geometry(xs.display, fid)}")
            x(xs.display, "xdotool", "windowsize", "--sync", fid, "900", "540")
            x(xs.display, "xdotool", "windowmove", "--sync", fid, "150", "90")
            check(wait_for("resized", lambda: geometry(xs.display, fid)[2:] == (900, 540)), "resize did not take")
            # Where the window manager has put it once it stays there.
            placed = [None]

            def settled():
                now, placed[0] = placed[0], geometry(xs.display, fid)
                time.sleep(0.1)
                return now == placed[0]
            check(wait_for("settled", settled), f"the play field does not stay in place: {placed[0]}")
            placed = placed[0]
            close(args, xs.display, fid)
            check(ended(game, "the play field was closed") == 0, f"no clean exit: {game.errors()}")
            saved = game.settings()
            check(saved.get("window_width") == "900" and saved.get("window_height") == "540"
                  and saved.get("fullscreen") == "0", f"settings hold {saved}")
        finally:
            game.stop()

        game = Game(args.tarvik, work, xs.display)
        try:
            fid = start_play(xs, game)
            got = wait_for("placed", lambda: geometry(xs.display, fid) == placed)
            check(got, f"the play field came back at {geometry(xs.display, fid)}, not {placed}")
            press(xs.display, fid, "alt+Return")
            check(wait_for("full", lambda: geometry(xs.display, fid) == (0, 0, 1920, 1080)),
                  "Alt+Enter did not fill the screen")
            close(args, xs.display, fid)
            check(ended(game, "the play field was closed") == 0, f"no clean exit: {game.errors()}")
            check(game.settings().get("fullscreen") == "1", f"settings hold {game.settings()}")
        finally:
            game.stop()

        game = Game(args.tarvik, work, xs.display)
        try:
            fid = start_play(xs, game)
            check(wait_for("full", lambda: geometry(xs.display, fid) == (0, 0, 1920, 1080)),
                  f"full screen did not come back: {geometry(xs.display, fid)}")
            press(xs.display, fid, "F11")
            check(wait_for("window", lambda: geometry(xs.display, fid) == placed),
                  f"out of full screen the window is at {geometry(xs.display, fid)}, not {placed}")
            close(args, xs.display, fid)
            check(ended(game, "the play field was closed") == 0, f"no clean exit: {game.errors()}")
        finally:
            game.stop()


FRAME = 4  # bytes of one stereo frame of 16-bit samples


def peak(path, start, end=None):
    """The loudest sample between two byte offsets of SDL's disk audio file."""
    with open(path, "rb") as f:
        f.seek(start)
        data = f.read((end - start) if end else -1)
    a = array.array("h")
    a.frombytes(data[:len(data) // FRAME * FRAME])
    return max((abs(v) for v in a), default=0), len(data)


def size(path):
    return os.path.getsize(path) if os.path.exists(path) else 0


def taken(game, muted, mixed_before):
    """Waits until M has been taken (the settings file says `muted`), then until the sound device
    has written a quarter of a second more than `mixed_before` bytes, past what it had mixed
    before; gives the output's size then."""
    check(wait_for("M taken", lambda: game.settings().get("muted") == muted),
          f"M was not taken: settings hold {game.settings()}")
    check(wait_for("output", lambda: size(game.raw) > mixed_before + 44100 * FRAME // 4),
          "the sound output stopped")
    return size(game.raw)


def mute_remembered(args, work):
    """M silences all sound (SDL's disk audio writes only zeros) while the game plays on; the
    next run starts silent, and M brings the sound back."""
    with desktop(work) as xs:
        raw = os.path.join(work, "sound.raw")
        disk = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": raw}
        game = Game(args.tarvik, work, xs.display, disk)
        game.raw = raw
        try:
            fid = start_play(xs, game)
            check(wait_for("sound", lambda: size(raw) > 44100 * FRAME), "no sound written in play")
            loud, _ = peak(raw, 0)
            check(loud > 2000, f"no sound in play (peak {loud})")
            press(xs.display, fid, "m")
            muted_at = taken(game, "1", size(raw))  # what was mixed before the key has been written
            start = size(raw)
            check(wait_for("output", lambda: size(raw) > start + 44100 * FRAME),
                  f"the output stopped when muted ({size(raw) - start} bytes in {PATIENCE:.0f} s)")
            quiet, n = peak(raw, start)
            check(quiet == 0, f"sound while muted (peak {quiet}; M taken at byte {muted_at}, looked from {start})")
            close(args, xs.display, fid)
            check(ended(game, "the play field was closed") == 0, f"no clean exit: {game.errors()}")
            check(game.settings().get("muted") == "1", f"settings hold {game.settings()}")
        finally:
            game.stop()

        os.remove(raw)
        game = Game(args.tarvik, work, xs.display, disk)
        game.raw = raw
        try:
            fid = start_play(xs, game)
            check(wait_for("output", lambda: size(raw) > 44100 * FRAME), "no output written in play")
            quiet, _ = peak(raw, 0)
            check(quiet == 0, f"the next run is not silent (peak {quiet})")
            press(xs.display, fid, "m")
            start = taken(game, "0", size(raw))
            check(wait_for("sound", lambda: peak(raw, start)[0] > 2000),
                  f"M did not bring the sound back (peak {peak(raw, start)[0]})")
            close(args, xs.display, fid)
            check(ended(game, "the play field was closed") == 0, f"no clean exit: {game.errors()}")
            check(game.settings().get("muted") == "0", f"settings hold {game.settings()}")
        finally:
            game.stop()


def windows_grow_on_a_large_screen(args, work):
    """On a 3840 x 2160 screen the title window opens twice its size, every pixel a sharp 2 x 2
    block, and a click lands where the player sees Start."""
    with Xvfb(3840, 2160) as xs:
        game = Game(args.tarvik, work, xs.display)
        try:
            wid, w, h = wait_window(xs.display, "TARVIK", game)
            check((w, h) == (2018, 1454), f"the title window is {w} x {h}, not 2018 x 1454")
            cx, cy = 2 * START[0], 2 * START[1]
            shot = wait_for("drawn", lambda: (lambda s: s if s[2][(cy * s[0] + cx) * 3:(cy * s[0] + cx) * 3 + 3]
                                              == bytes((212, 208, 200)) else None)(screenshot(xs.display, wid)))
            check(shot, "no button face where the doubled design puts Start")
            sw, _, px = shot
            odd = sum(1 for yy in range(0, 1454, 37) for xx in range(0, 2018, 41)
                      if px[((yy // 2 * 2) * sw + xx // 2 * 2) * 3:((yy // 2 * 2) * sw + xx // 2 * 2) * 3 + 3]
                      != px[(yy * sw + xx) * 3:(yy * sw + xx) * 3 + 3])
            check(odd == 0, f"{odd} sampled pixels differ from their 2 x 2 block")
            fid = e2e.start_play(xs.display, game, at=(cx, cy))
            close(args, xs.display, fid)
            check(ended(game, "the play field was closed") == 0, f"no clean exit: {game.errors()}")
        finally:
            game.stop()


CASES = {f.__name__: f for f in (keys_on_the_title, pause_while_minimised, pause_and_resume,
                                 fullscreen_and_size_remembered, mute_remembered, windows_grow_on_a_large_screen)}


if __name__ == "__main__":
    sys.exit(e2e.main(CASES, tools=("Xvfb", "xdotool", "xwininfo", "xprop", "import", "openbox")))
