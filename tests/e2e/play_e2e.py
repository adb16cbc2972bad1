#!/usr/bin/python3
"""End-to-end tests of play on the real game: steering, a bomb, a whole game to its end,
sound, and the best score carried into the next run. Real X input under Xvfb.

    play_e2e.py CASE --tarvik PATH --xclose PATH --assets DIR

Cases: steer_and_bomb, game_over_and_next_run. With TARVIK_SCREENSHOT=PATH, steer_and_bomb
also saves a picture of play there (the README's screenshot).
Exit 0: passed; 77: a tool is missing (skipped); anything else: failed.
"""
import os
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import (HUD_BLUE, PATIENCE, SEA, Failure, Game, Xvfb, check, click, close, count, ended,  # noqa: E402
                 find_window, screenshot, viewable, wait_for, wait_shot, wait_window, x)

START = (516, 668)  # the middle of 開始 on the title window


def pixel(shot, px, py):
    w, _, data = shot
    i = (py * w + px) * 3
    return tuple(data[i:i + 3])


def plane_centre(shot):
    """Mean x of the player's blue-grey pixels in the plane's rows (no other sprite has them)."""
    xs = []
    for py in range(490, 720, 3):
        for px in range(0, 1280, 2):
            r, g, b = pixel(shot, px, py)
            if b > r + 50 and b > g + 25 and 90 < b < 250:
                xs.append(px)
    check(len(xs) > 200, f"the plane is not to be seen ({len(xs)} of its pixels)")
    return sum(xs) / len(xs)


def gif_pixels(path):
    """(width, height, {(x, y): (r, g, b)}) of the opaque pixels of a GIF, via ImageMagick."""
    out = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "txt:-"], capture_output=True, text=True,
                         check=True).stdout
    w = h = 0
    pts = {}
    for line in out.splitlines()[1:]:
        pos, _, rest = line.partition(":")
        cx, cy = (int(v) for v in pos.split(","))
        w, h = max(w, cx + 1), max(h, cy + 1)
        rgba = rest.split("(")[1].split(")")[0].split(",")
        if len(rgba) < 4 or float(rgba[3]) > 0.5:
            pts[(cx, cy)] = tuple(int(float(v)) for v in rgba[:3])
    return w, h, pts


def find_picture(shot, pic, lefts, tops):
    """(share, left, top): the place (from `lefts` and `tops`) where the most of the picture's
    pixels show, and the share of them that do there."""
    _, _, pts = pic
    best = (0.0, lefts[0], tops[0])
    for left in lefts:
        for top in tops:
            same = sum(1 for (px, py), c in pts.items() if pixel(shot, left + px, top + py) == c)
            if same / len(pts) > best[0]:
                best = (same / len(pts), left, top)
    return best


def sockets(pid):
    """The sockets a process has open (its X connection among them): a program started afresh
    in its process (exec) has none of the ones it had."""
    found = set()
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        if target.startswith("socket:"):
            found.add(target)
    return found


def start_game(xs, game):
    return e2e.start_play(xs.display, game)


def steer_and_bomb(args, work):
    """A left click on the plane puts the bomb above it, pixel for pixel; a right press on
    bare sea sends the plane right over the next ticks."""
    bomb = gif_pixels(os.path.join(args.assets, "pictures", "form8.gif"))
    with Xvfb() as xs:
        game = Game(args.tarvik, work, xs.display)
        try:
            fid = start_game(xs, game)
            # Released at 588, 450, the bomb climbs 30 every 200 ms (and a hit moves it 10 left), so
            # it is looked for on its way up. It is in the air for over a second: a click that is
            # not seen to drop one within that time was lost, and is given again.
            found = (0.0, None, None)
            deadline = time.monotonic() + PATIENCE
            while found[0] <= 0.9 and time.monotonic() < deadline:
                click(xs.display, fid, 613, 650)  # on the plane, standing at 488, 480
                seen = time.monotonic() + 1.2
                while found[0] <= 0.9 and time.monotonic() < seen:
                    shot = screenshot(xs.display, fid)
                    found = max(found, find_picture(shot, bomb, (588, 578), range(450, 0, -30)), key=lambda f: f[0])
            check(found[0] > 0.9, f"no bomb above the plane (best match {found[0]:.0%} at {found[1:]})")
            if os.environ.get("TARVIK_SCREENSHOT"):  # the README's picture of play
                subprocess.run(["import", "-silent", "-window", fid, os.environ["TARVIK_SCREENSHOT"]],
                               env=dict(os.environ, DISPLAY=xs.display), check=True)

            # A right press on the open sea sets the plane going right: over the next ticks it
            # crosses to the field's right edge (from 488 to 1040) by itself. A press seen to
            # move nothing was lost and is given again (a second one would keep it going right).
            before = wait_for(lambda: plane_centre(screenshot(xs.display, fid)))
            check(before, "the plane is not to be seen")
            moved = None
            deadline = time.monotonic() + PATIENCE
            while not moved and time.monotonic() < deadline:
                click(xs.display, fid, 10, 700, button=3)  # right button on the open sea
                moved = wait_for(lambda: (lambda c: c if c > before + 60 else None)(
                    plane_centre(screenshot(xs.display, fid))), 2.0)
            check(moved, f"the plane did not move right from {before:.0f}")
            across = wait_for(lambda: (lambda c: c if c > before + 400 else None)(
                plane_centre(screenshot(xs.display, fid))))
            check(across, f"the plane stopped: {before:.0f}, then {moved:.0f}, and no further")
            close(args, xs.display, fid)
            check(ended(game, "the play field was closed") == 0, f"no clean exit: {game.errors()}")
        finally:
            game.stop()


def hud_right_edge(display, wid, wider_than=0):
    """The rightmost HUD-blue column of the best-score label, once it is drawn (and reaches past
    column `wider_than`)."""
    def edge():
        shot = screenshot(display, wid)
        cols = [px for px in range(736, 1280) for py in range(16, 72, 2) if pixel(shot, px, py) == HUD_BLUE]
        return max(cols) if cols and max(cols) > wider_than else None
    got = wait_for(edge)
    check(got, "no best-score text on the HUD" + (f" reaching past column {wider_than}" if wider_than else ""))
    return got


def game_over_and_next_run(args, work):
    """Left alone, the plane is shot down five times and the game-over window comes up, with
    the final and the best score and the way on written over its art in the HUD's blue;
    closing it ends the game with status 0 and keeps the score. Enter on it (in a second game,
    played meanwhile on a screen of its own) starts a new game in the same process, on the same
    windows (its X connection kept): the title comes up again, which one game never shows twice.
    The next run shows the best score and, on the disk audio driver, really makes sound — none
    before Start."""
    with Xvfb() as xs, Xvfb() as xs_again:
        again = Game(args.tarvik, os.path.join(work, "again"), xs_again.display)
        first = Game(args.tarvik, os.path.join(work, "a"), xs.display)
        try:
            start_game(xs_again, again)  # left alone from here, as the first
            fid = start_game(xs, first)
            fresh_edge = hud_right_edge(xs.display, fid)
            # Five crashes of four seconds each and the fighters' way to the plane: a minute or so
            # on the game's clock, which a busy machine can stretch.
            gid, w, h = wait_window(xs.display, "TARVIK", first, timeout=4 * PATIENCE)
            check((w, h) == (1031, 726), f"game-over window is {w} x {h}, not 1031 x 726")
            check(find_window(xs.display, "Form1") is None, "the play field is still up at game over")

            def bluish(shot):
                return sum(1 for py in range(0, 726, 6) for px in range(0, 1031, 6)
                           if (lambda c: c[2] > c[0] + 40 and c[2] > c[1])(pixel(shot, px, py)))
            try:  # the first picture may follow the mapping
                shot = wait_shot(xs.display, gid, lambda s: bluish(s) > (1031 // 6) * (726 // 6) // 4,
                                 "no blue ground on the game-over art")
            except Failure as e:
                raise Failure(f"{e}: {e.shot and bluish(e.shot)}") from None
            check(count(shot, SEA) < 1000, "the game-over window shows the sea colour")
            # The scores (two lines of 36-point text) and the way on, solid HUD blue over the art.
            scores = count(shot, HUD_BLUE, (0, 240, 1031, 374))
            way_on = count(shot, HUD_BLUE, (0, 660, 1031, 706))
            check(scores > 3000, f"no scores over the game-over art ({scores} HUD-blue pixels)")
            check(way_on > 1000, f"no \"Enter: play again\" over the game-over art ({way_on} HUD-blue pixels)")
            with open(first.hiscore_file) as f:
                stored = f.read()
            check(stored.startswith("[SECTION]\nKEY= "), f"hi-score file holds {stored!r}")
            best = int(stored.split("KEY=")[1])
            check(best > 300, f"best score {best} after a whole game")
            close(args, xs.display, gid)
            rc = ended(first, "the game-over window was closed")
            check(rc == 0, f"exit status {rc} after closing the game-over window: {first.errors()}")

            aid, _, _ = wait_window(xs_again.display, "TARVIK", again, timeout=4 * PATIENCE)
            check(os.path.isfile(again.hiscore_file), "no best score kept by the second game")
            connected = sockets(again.proc.pid)

            def new_title():
                title = find_window(xs_again.display, "TARVIK")
                return title if title and title[0] != aid else None
            # Enter, given again while the game-over window is still up and nothing came of it.
            title = None
            deadline = time.monotonic() + PATIENCE
            while not title and time.monotonic() < deadline:
                if viewable(xs_again.display, aid):
                    x(xs_again.display, "xdotool", "key", "--window", aid, "Return", check_rc=False)
                title = wait_for(new_title, 3.0)
                check(again.proc.poll() is None, f"the game ended ({again.proc.returncode}) on Enter: {again.errors()}")
            check(title, "Enter on the game-over window brought no new title window")
            check(title[1:] == (1009, 727), f"the window after Enter is {title[1]} x {title[2]}, not the title")
            check(again.proc.poll() is None, "the program ended on Enter")
            check(connected & sockets(again.proc.pid),
                  "the program was started afresh (its X connection is new) instead of building a new game")
            close(args, xs_again.display, title[0])
            rc = ended(again, "the new run's title was closed")
            check(rc == 0, f"exit status {rc} after closing the new run's title: {again.errors()}")
        finally:
            first.stop()
            again.stop()

        # The next run: same player, sound written to a file.
        second_dir = os.path.join(work, "b")
        shutil.copytree(first.data, os.path.join(second_dir, "data"))
        raw = os.path.join(work, "sound.raw")
        second = Game(args.tarvik, second_dir, xs.display,
                      extra_env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": raw, "SDL_DISKAUDIODELAY": "20"})
        try:
            wait_window(xs.display, "TARVIK", second)
            time.sleep(0.5)  # the title up a while: no sound meanwhile
            before_start = os.path.getsize(raw) if os.path.exists(raw) else 0
            fid = start_game(xs, second)
            # At least one digit more than the first run's early best score (one or two digits).
            hud_right_edge(xs.display, fid, wider_than=fresh_edge + 15 * (len(str(best)) - 2))

            peak = [0]

            def sound():
                with open(raw, "rb") as f:
                    data = f.read()
                samples = struct.unpack(f"<{len(data) // 2}h", data[:len(data) // 2 * 2])
                peak[0] = max((abs(s) for s in samples[before_start // 2:]), default=0)
                return samples if peak[0] > 2000 and len(data) > before_start + 44100 else None
            samples = wait_for(sound)
            check(samples, f"no sound in play (peak {peak[0]})")
            silent_title = max((abs(s) for s in samples[:before_start // 2]), default=0)
            check(silent_title == 0, f"sound before Start (peak {silent_title})")
            close(args, xs.display, fid)
            check(ended(second, "the play field was closed") == 0, f"no clean exit: {second.errors()}")
        finally:
            second.stop()


CASES = {f.__name__: f for f in (steer_and_bomb, game_over_and_next_run)}


if __name__ == "__main__":
    sys.exit(e2e.main(CASES, tools=("Xvfb", "xdotool", "xwininfo", "import", "/usr/bin/convert")))
