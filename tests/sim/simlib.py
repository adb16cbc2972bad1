"""Runs tarvik-sim on a script and hands back its dumps."""
import json
import os
import subprocess
import tempfile
import unittest

SIM = os.environ.get("TARVIK_SIM", "tarvik-sim")
ASSETS = os.environ.get("TARVIK_ASSETS")

# The Start button of the title window, clicked at time 0.
START = "0 click Form11 500 660"
SEA = (10, 700)          # a point of bare sea while the sprites stand at their design places
PLANE = (600, 600)       # on the plane at its design place (488..738 x 480..730)
SHIP = (600, 100)        # on the ship at its design place


class Run:
    def __init__(self, proc):
        self.status = proc.returncode
        self.stderr = proc.stderr
        self.dumps = [json.loads(line) for line in proc.stdout.splitlines() if line.strip()]

    def at(self, t):
        """The last dump taken at time t."""
        found = [d for d in self.dumps if d["t"] == t]
        if not found:
            raise KeyError(f"no dump at {t}")
        return found[-1]

    @property
    def last(self):
        return self.dumps[-1]


def run(lines, data_dir=None, assets=None, args=()):
    """Runs a script given as a list of lines (or one text); returns a Run."""
    text = lines if isinstance(lines, str) else "\n".join(lines) + "\n"
    cmd = [SIM]
    assets = assets or ASSETS
    if assets:
        cmd += ["--assets", assets]
    if data_dir:
        cmd += ["--data-dir", str(data_dir)]
    cmd += list(args)
    proc = subprocess.run(cmd, input=text, capture_output=True, text=True, timeout=60)
    return Run(proc)


def play(events=(), until=0, every=None, dumps=(), start=True, data_dir=None):
    """A game from Start at time 0: `events` are (t, text) pairs, dumps at `dumps` times
    and every `every` ms up to `until`. Events come before a dump of the same time."""
    lines = []
    if start:
        lines.append((0, 0, START))
    for t, text in events:
        lines.append((t, 0, f"{t} {text}"))
    times = set(dumps)
    if every:
        times.update(range(0, until + 1, every))
    for t in times:
        lines.append((t, 1, f"{t} dump"))
    lines.sort(key=lambda x: (x[0], x[1]))
    r = run([l[2] for l in lines], data_dir=data_dir)
    if r.status != 0:
        raise AssertionError(f"tarvik-sim exited {r.status}: {r.stderr}")
    return r


def sprite(d, n):
    return d["sprites"][f"Image{n}"]


class SimCase(unittest.TestCase):
    maxDiff = None

    def tmpdir(self):
        d = tempfile.TemporaryDirectory()
        self.addCleanup(d.cleanup)
        return d.name
