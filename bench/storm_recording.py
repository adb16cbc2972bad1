#!/usr/bin/python3
"""The worst case of a recording: a storm of real X input, as fast as the game takes it, and what
replaying and keeping such a recording costs.

    bench/storm_recording.py --tarvik PATH --assets DIR [--seconds S] [--minutes M]
                             [--probe build/bench/recording_probe]

1. The real game under an Xvfb of its own; Start, the pointer on the open sea, then for S seconds
   (30 by default) right-button presses and releases through the XTest extension (libXtst, as
   xdotool sends them), as fast as the game takes them in: the storm waits whenever more than
   20000 events are on their way (SDL's queue holds 65535; beyond it the desktop drops input
   and no recording can hold it). Prints the recording's growth per minute of storm, the game's
   peak memory, and the time from the close to the end of the program (the recording put in
   place and kept as the best run's).
2. That storm made M minutes long (10 by default) at the same rate, its last press and release
   given again at one moment, and
   - recording_probe on it: the full check before any window opens, reading every line as a
     replay plays them, the best run's copy; time and peak memory of each;
   - `tarvik --replay` of it at speed 4: time to its first window (the check comes before it),
     the whole replay's wall time and peak memory (GNU time).
"""
import argparse
import ctypes
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from e2e import Game, Xvfb, close, find_window, wait_window, x  # noqa: E402

START = (516, 668)
SEA = (10, 700)
IN_FLIGHT = 20000


class XTest:
    """Button presses and releases sent as real input, through the X server's XTest extension."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.d = self.x11.XOpenDisplay(display.encode())
        if not self.d:
            raise SystemExit(f"cannot open {display}")

    def clicks(self, button, n):
        for _ in range(n):
            self.xtst.XTestFakeButtonEvent(self.d, button, 1, 0)
            self.xtst.XTestFakeButtonEvent(self.d, button, 0, 0)
        self.x11.XSync(self.d, 0)

    def close(self):
        self.x11.XCloseDisplay(self.d)


class Growing:
    """The lines written so far to the recording under way in `folder`."""

    def __init__(self, folder):
        self.folder, self.f, self.lines, self.bytes = folder, None, 0, 0

    def poll(self):
        if self.f is None:
            names = [n for n in os.listdir(self.folder) if n.startswith(".last-run.script.tmp-")]
            if not names:
                return self.lines
            self.f = open(os.path.join(self.folder, names[0]), "rb")
        chunk = self.f.read()
        self.lines += chunk.count(b"\n")
        self.bytes += len(chunk)
        return self.lines


def peak_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def storm(args, work):
    """Returns the recording of a game with an S-second storm, after printing its figures."""
    with Xvfb() as xs:
        game = Game(args.tarvik, os.path.join(work, "run"), xs.display)
        try:
            wid, _, _ = wait_window(xs.display, "TARVIK", game)
            x(xs.display, "xdotool", "mousemove", "--window", wid, *map(str, START), "click", "1")
            fid, _, _ = wait_window(xs.display, "Form1", game)
            x(xs.display, "xdotool", "mousemove", "--window", fid, *map(str, SEA))
            growing = Growing(os.path.dirname(game.last_run))
            xt = XTest(xs.display)
            before = growing.poll()
            sent, began = 0, time.monotonic()
            while time.monotonic() - began < args.seconds:
                if sent - (growing.poll() - before) > IN_FLIGHT:
                    time.sleep(0.002)
                    continue
                xt.clicks(3, 500)
                sent += 1000
            while growing.poll() - before < sent * 0.99 and time.monotonic() - began < args.seconds + 60:
                time.sleep(0.05)
            took = time.monotonic() - began
            xt.close()
            taken = growing.poll() - before
            print(f"storm of {args.seconds:.0f} s: {sent} events sent, {taken} lines recorded "
                  f"({taken / took:.0f} a second), {growing.bytes / took * 60 / 1e6:.1f} MB a minute of storm")
            print(f"the game's peak memory during the storm: {peak_mb(game.proc.pid):.0f} MB")
            closed = time.monotonic()
            close(args, xs.display, fid)
            rc = game.wait(120)
            print(f"close to the program's end (recording put in place, kept as the best run's): "
                  f"{time.monotonic() - closed:.2f} s, status {rc}; recording {os.path.getsize(game.last_run) / 1e6:.1f} MB"
                  f", best run kept: {os.path.exists(game.best_run)}")
        finally:
            game.stop()
    with open(game.last_run) as f:
        return f.read(), taken / took


def longer(text, lines_per_second, minutes, path):
    """The storm made `minutes` long at its own rate: its last press and release given again."""
    lines = text.splitlines(keepends=True)
    last_up = max(i for i, line in enumerate(lines) if " up Form1 " in line)
    down, up = lines[last_up - 1].split(), lines[last_up].split()
    pair = (" ".join([up[0], *down[1:]]) + "\n" + lines[last_up]).encode()
    copies = int(lines_per_second * 60 * minutes / 2)
    with open(path, "wb") as f:
        f.write("".join(lines[:last_up + 1]).encode())
        block = pair * 10000
        for _ in range(copies // 10000):
            f.write(block)
        f.write(pair * (copies % 10000))
        f.write("".join(lines[last_up + 1:]).encode())
    print(f"the storm made {minutes:.0f} minutes long: {os.path.getsize(path) / 1e6:.0f} MB, "
          f"{copies * 2 + len(lines)} lines")


def replay(args, path, work):
    with Xvfb() as xs:
        env = dict(os.environ, DISPLAY=xs.display, HOME=os.path.join(work, "home"),
                   XDG_DATA_HOME=os.path.join(work, "data"), XDG_CONFIG_HOME=os.path.join(work, "config"),
                   SDL_AUDIODRIVER="dummy")
        os.makedirs(env["HOME"], exist_ok=True)
        timing = os.path.join(work, "time.txt")
        began = time.monotonic()
        proc = subprocess.Popen(["/usr/bin/time", "-o", timing, "-f", "%e %M", args.tarvik, "--replay", path,
                                 "--speed", "4"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        title = None
        while proc.poll() is None:
            if title is None and (find_window(xs.display, "TARVIK") or find_window(xs.display, "Form1")):
                title = time.monotonic() - began
            time.sleep(0.02)
        err = proc.stderr.read().decode()
        with open(timing) as f:
            wall, peak = f.read().split()[-2:]
        print(f"tarvik --replay at speed 4: first window after {title or float('nan'):.2f} s (the check before it), "
              f"status {proc.returncode}, whole replay {float(wall):.1f} s, peak memory {int(peak) / 1024:.0f} MB"
              + (f"; stderr: {err.strip()}" if err.strip() else ""))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tarvik", required=True)
    p.add_argument("--assets", required=True)
    p.add_argument("--xclose")
    p.add_argument("--probe")
    p.add_argument("--seconds", type=float, default=30)
    p.add_argument("--minutes", type=float, default=10)
    args = p.parse_args()
    build = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(args.tarvik))))
    args.xclose = args.xclose or os.path.join(build, "tests", "e2e", "xclose")
    args.probe = args.probe or os.path.join(build, "bench", "recording_probe")
    with tempfile.TemporaryDirectory(prefix="tarvik-storm-") as work:
        text, rate = storm(args, work)
        big = os.path.join(work, "storm.script")
        longer(text, rate, args.minutes, big)
        subprocess.run([args.probe, big], check=True)
        replay(args, big, work)


if __name__ == "__main__":
    sys.exit(main())
