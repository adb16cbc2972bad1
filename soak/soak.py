#!/usr/bin/python3
"""Soak test of the game's rules: many seeded random games on virtual time, each checked
after every dump against what must always hold.

  soak.py --sim PATH [--assets DIR] (--game-hours H | --game-minutes M) [--seed S]
          [--log CSV] [--require-flat]
  soak.py --self-test            the checker catches each kind of broken state

Every game is a tarvik-sim run of its own, with a script made from its seed: Start, then
steering presses and moves, clicks and double clicks on the plane and at random points in its
lane, dumps (every main tick for some stretches, about once a second otherwise), and closes.
Where the plane is at each click is found by planning runs of the same script (the game is
deterministic); some clicks are held back unless the bomb would find the ship, as a player
who aims would do. All runs share one data
folder, so the best score carries over from game to game. Runs go on until the virtual time
played adds up to the asked length. Peak memory is taken per run (GNU time's figure).
"""
import argparse
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TICK = 80            # main tick period, ms
START_BUTTON = (460, 570, 645, 690)   # x0, x1, y0, y1 inside Form11's Start button
PLANE_LANE = (480, 729)               # the plane's rows on the play field
FIELD_W, FIELD_H = 1280, 768
MAX_GAME_MS = 30 * 60 * 1000          # a game that lasts longer is closed


def bank_names():
    names = {"Form2", "Form8"}
    for form, count in (("Form3", 4), ("Form4", 3), ("Form5", 4), ("Form9", 3), ("Form10", 12)):
        names.update(f"{form}/{i}" for i in range(count))
    return names


BANK_NAMES = bank_names()


def make_script(seed):
    """The script of one game, and the time of its Start click."""
    rng = random.Random(seed)
    start = rng.randrange(200, 3000)
    events = [(0, "dump")]
    bx = rng.randrange(START_BUTTON[0], START_BUTTON[1])
    by = rng.randrange(START_BUTTON[2], START_BUTTON[3])
    events.append((start - 1, "dump"))
    events.append((start, f"click Form11 {bx} {by}"))
    # A few players close the play field in the middle of a game.
    quit_at = start + rng.randrange(5_000, 600_000) if rng.random() < 0.1 else None
    end = start + MAX_GAME_MS if quit_at is None else quit_at

    def input_time(k):
        # Inputs fall between main ticks, never 40 ms after one: a bomb's hit comes 1000 ms
        # after its release, and must not share a millisecond with a main tick.
        r = rng.choice([x for x in range(1, TICK) if x != 40])
        return start + k * TICK + r

    # Dumps: stretches on every main tick, else about once a second, plus a few off the beat.
    k = 1
    while start + k * TICK < end:
        if rng.random() < 0.08:
            stretch = rng.randrange(60, 250)
            for j in range(stretch):
                events.append((start + (k + j) * TICK, "dump"))
            k += stretch
        else:
            events.append((start + k * TICK, "dump"))
            if rng.random() < 0.2:
                events.append((start + k * TICK + rng.randrange(1, TICK), "dump"))
            k += 12 + rng.randrange(2)

    # A careful player first parks the plane at Left 920, in line with a fighter column, where
    # no fighter's corner can come strictly inside it (to 1040 at the edge, then four notches
    # back), and from then on only drops aimed bombs and moves the pointer with no button held,
    # so that ships burn and sink. The parking holds until a sinking puts the plane back.
    careful = rng.random() < 0.25
    if careful:
        events += [(start + 10, "down Form1 10 700 2"), (start + 19 * TICK + 10, "down Form1 10 700 1"),
                   (start + 19 * TICK + 10, "down Form1 10 700 1"), (start + 23 * TICK + 10, "down Form1 10 700 2")]

    # Inputs: a short gap, then one thing a player might do.
    k = 30 if careful else 1
    held = 0
    slots = []
    while start + k * TICK < end:
        t = input_time(k)
        roll = rng.random()
        x, y = rng.randrange(FIELD_W), rng.randrange(FIELD_H)
        if careful and roll < 0.9 and not 0.25 <= roll < 0.80:
            events.append((t, f"move Form1 {x} {y} 0"))
        elif roll < 0.15:
            b = rng.choice([1, 2, 4])
            events.append((t, f"down Form1 {x} {y} {b}"))
            held |= b
            if rng.random() < 0.7:
                events.append((t + rng.randrange(0, 2), f"up Form1 {x} {y} {b}"))
                held &= ~b
        elif roll < 0.25:
            s = rng.randrange(8) if rng.random() < 0.7 else held
            events.append((t, f"move Form1 {x} {y} {s}"))
        elif roll < 0.80:
            # On the plane, wherever it is then (found by a planning run, see place_clicks).
            verb = "click" if rng.random() < 0.8 else "dblclick"
            aim = rng.random() < 0.7
            slots.append((t, verb, rng.randrange(10, 240), rng.randrange(40, 240), aim))
        elif roll < 0.85:
            events.append((t, f"click Form1 {x} {rng.randrange(*PLANE_LANE)}"))
        elif roll < 0.90:
            events.append((t, f"dblclick Form1 {x} {rng.randrange(*PLANE_LANE)}"))
        else:
            # Harmless while the game runs; after the last crash it ends the run.
            events.append((t, "close Form12"))
        k += rng.randrange(1, 16)

    # A player who aims: a look every few ticks, and a drop when the ship will be there.
    k = 1
    while start + k * TICK < end:
        slots.append((input_time(k), "click", rng.randrange(10, 240), rng.randrange(40, 240), True))
        k += rng.randrange(2, 5)
    slots.sort(key=lambda s: s[0])

    if quit_at is not None:
        events.append((quit_at, "close Form1"))
    events.append((end, "close Form12"))
    events.append((end, "close Form1"))
    return Game(seed, start, events, slots)


def will_hit(plane_left, plane_top, ship_left, ship_top):
    """Whether a bomb dropped now would find the ship when it is tested, 1 s later: the way
    a player who aims would drop it. The ship drifts 10 pixels a main tick."""
    bomb_top = plane_top - 30 - 5 * 30
    aim = plane_left + 100 + 15
    ship_top += 10 * 1000 / TICK
    return ship_left < aim < ship_left + 1000 and ship_top + 10 < bomb_top < ship_top + 190


class Game:
    """One game's script: fixed events, and clicks on the plane still to be placed."""

    def __init__(self, seed, start, events, slots):
        self.seed, self.start, self.events, self.slots = seed, start, events, slots
        self.where = [None] * len(slots)  # the plane's Left, Top at each slot, once known

    def script(self):
        events = list(self.events)
        for (t, verb, dx, dy, aim), where in zip(self.slots, self.where):
            # A dump right before each click shows where the plane was when it came.
            events.append((t, "dump"))
            if where is not None and (not aim or will_hit(*where)):
                x, y = int(where[0]) + dx, int(where[1]) + dy
                if 0 <= x < FIELD_W and 0 <= y < FIELD_H:
                    events.append((t, f"{verb} Form1 {x} {y}"))
        events.sort(key=lambda e: e[0])   # stable: the order above holds within a millisecond
        return "".join(f"{t} {what}\n" for t, what in events)

    def learn(self, dumps):
        """Takes the plane's places from a run; True if every click went where the plane was."""
        at = {}
        for d in dumps:
            plane, ship = d["sprites"]["Image2"], d["sprites"]["Image1"]
            # The last dump of a time is the slot's.
            at[d["t"]] = (plane["Left"], plane["Top"], ship["Left"], ship["Top"])
        settled = True
        for i, (t, *_) in enumerate(self.slots):
            seen = at.get(t)  # none once the run has ended
            if seen is not None and self.where[i] != seen:
                self.where[i] = seen
                settled = False
        return settled


class Broken(Exception):
    pass


class Checker:
    """What must hold after every dump of one game."""

    def __init__(self, start, hiscore_before):
        self.start = start
        self.hiscore_before = hiscore_before  # the best score the last game left, or None
        self.last = None
        self.dumps = 0

    def fail(self, d, what):
        raise Broken(f"t={d['t']}: {what}")

    def check(self, d):
        v, timers, sprites = d["vars"], d["timers"], d["sprites"]
        t = d["t"]
        if self.dumps == 0 and self.hiscore_before is not None and v["HiScore"] != self.hiscore_before:
            self.fail(d, f"the game starts with HiScore {v['HiScore']}, the last game left {self.hiscore_before}")
        self.dumps += 1
        left = sprites["Image2"]["Left"]
        if not (0 <= left <= 1040):
            self.fail(d, f"the plane's Left is {left}")
        if timers["Timer3"]["Enabled"] != (v["CrashFrame"] != 0):
            self.fail(d, f"Timer3 on={timers['Timer3']['Enabled']} with CrashFrame {v['CrashFrame']}")
        if timers["Timer6"]["Enabled"] != (v["BurstFrame"] != 0):
            self.fail(d, f"Timer6 on={timers['Timer6']['Enabled']} with BurstFrame {v['BurstFrame']}")
        if not (0 <= v["PlanesLeft"] <= 5):
            self.fail(d, f"PlanesLeft is {v['PlanesLeft']}")
        on_main_tick = t > self.start and (t - self.start) % TICK == 0
        if on_main_tick and timers["Timer1"]["Enabled"] and v["HiScore"] < v["Score"]:
            self.fail(d, f"HiScore {v['HiScore']} below Score {v['Score']} right after a main tick")
        if self.last is not None:
            lv = self.last["vars"]
            if v["Score"] < lv["Score"]:
                self.fail(d, f"Score fell from {lv['Score']} to {v['Score']}")
            if v["HiScore"] < lv["HiScore"]:
                self.fail(d, f"HiScore fell from {lv['HiScore']} to {v['HiScore']}")
        for name, s in sprites.items():
            pic = s["Picture"]
            if pic is None:
                if t >= self.start + 1:
                    self.fail(d, f"{name} has no picture after Start")
            elif pic not in BANK_NAMES:
                self.fail(d, f"{name} shows '{pic}', which is in no picture bank")
        self.last = d

    def written_hiscore(self, d):
        """The best score written in this dump's interval, if any."""
        w = d.get("hiscore_writes") or []
        return int(w[-1]) if w else None


def run_sim(sim, assets, data_dir, script_path, out_path):
    """Runs one script; the exit status, stderr and the driver's peak memory in KB."""
    cmd = [sim, "--data-dir", data_dir]
    if assets:
        cmd += ["--assets", assets]
    cmd.append(script_path)
    # The peak memory of a process started from this one would count the pages of this
    # (large) process copied before exec, so GNU time, a small process, starts it and reports.
    with open(out_path, "wb") as out, tempfile.TemporaryFile() as err, \
            tempfile.NamedTemporaryFile("r") as peak:
        p = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name] + cmd, stdout=out, stderr=err)
        err.seek(0)
        text = peak.read().strip().splitlines()
        rss_kb = int(text[-1]) if text and text[-1].isdigit() else 0
        return p.returncode, err.read().decode(errors="replace"), rss_kb


def read_dumps(path):
    with open(path) as f:
        return [json.loads(line) for line in f]


PLANNING_RUNS = 6


def run_game(sim, assets, data_dir, seed, hiscore_before, workdir):
    game = make_script(seed)
    script_path = os.path.join(workdir, f"game-{seed}.txt")
    out_path = os.path.join(workdir, f"game-{seed}.out")
    # Planning runs, on a copy of the data folder, find where the plane is at each click;
    # a hit that sinks a ship moves it, so a few rounds may be needed.
    plan_dir = os.path.join(workdir, "plan")
    for _ in range(PLANNING_RUNS):
        shutil.rmtree(plan_dir, ignore_errors=True)
        shutil.copytree(data_dir, plan_dir)
        with open(script_path, "w") as f:
            f.write(game.script())
        rc, errors, _ = run_sim(sim, assets, plan_dir, script_path, out_path)
        if rc != 0:
            break  # the checked run below reports it
        if game.learn(read_dumps(out_path)):
            break
    with open(script_path, "w") as f:
        f.write(game.script())
    rc, errors, rss_kb = run_sim(sim, assets, data_dir, script_path, out_path)
    if rc != 0:
        raise Broken(f"seed {seed}: tarvik-sim exited {rc}: {errors.strip()} (script kept: {script_path})")
    checker = Checker(game.start, hiscore_before)
    last = None
    written = hiscore_before
    hits = 0
    for d in read_dumps(out_path):
        try:
            checker.check(d)
        except Broken as e:
            raise Broken(f"seed {seed}: {e} (script kept: {script_path})") from None
        hits += sum(c.startswith('play "bomb2') for c in d["sounds"])
        w = checker.written_hiscore(d)
        if w is not None:
            written = w
        last = d
    if last is None or not last["ended"]:
        raise Broken(f"seed {seed}: the run did not end (script kept: {script_path})")
    os.remove(script_path)
    os.remove(out_path)
    return {
        "seed": seed,
        "game_ms": last["t"],
        "dumps": checker.dumps,
        "rss_kb": rss_kb,
        "score": last["vars"]["Score"],
        "ships": last["vars"]["ShipsSunk"],
        "hits": hits,
        "hiscore": written,
    }


def self_test():
    """Feeds the checker states with one fault each, and a good one."""
    good = {
        "t": 1080, "ended": False, "hiscore_writes": [],
        "vars": {"PlaneDx": 0, "CrashFrame": 0, "BurstFrame": 0, "TargetHits": 0, "FlameTick": 0,
                 "Score": 7, "PlanesLeft": 5, "HiScore": 7, "ShipsSunk": 0},
        "timers": {f"Timer{i}": {"Enabled": i in (1, 2, 4), "Interval": 80} for i in range(1, 7)},
        "sprites": {f"Image{i}": {"Left": 488, "Picture": "Form2"} for i in range(1, 7)},
    }

    def variant(path, value, t=None):
        d = json.loads(json.dumps(good))
        node = d
        for key in path[:-1]:
            node = node[key]
        node[path[-1]] = value
        if t is not None:
            d["t"] = t
        return d

    cases = [
        ("plane left of the field", variant(("sprites", "Image2", "Left"), -30), "Left"),
        ("plane right of the field", variant(("sprites", "Image2", "Left"), 1070), "Left"),
        ("crash timer without a crash", variant(("timers", "Timer3", "Enabled"), True), "Timer3"),
        ("crash without its timer", variant(("vars", "CrashFrame"), 2), "Timer3"),
        ("burst timer without a burst", variant(("timers", "Timer6", "Enabled"), True), "Timer6"),
        ("burst without its timer", variant(("vars", "BurstFrame"), 1), "Timer6"),
        ("too many planes", variant(("vars", "PlanesLeft"), 6), "PlanesLeft"),
        ("negative planes", variant(("vars", "PlanesLeft"), -1), "PlanesLeft"),
        ("best score behind on a main tick", variant(("vars", "HiScore"), 6), "HiScore"),
        ("score falls", variant(("vars", "Score"), 5), "Score fell"),
        ("picture outside its bank", variant(("sprites", "Image3", "Picture"), "Form3/4"), "no picture bank"),
        ("picture lost after Start", variant(("sprites", "Image6", "Picture"), None), "no picture"),
    ]
    failures = 0
    base = json.loads(json.dumps(good))
    base["t"] = 1000
    base["vars"]["Score"] = base["vars"]["HiScore"] = 6
    for name, bad, expect in cases:
        c = Checker(start=200, hiscore_before=None)
        c.check(base)
        try:
            c.check(bad)
            print(f"FAIL: not caught: {name}")
            failures += 1
        except Broken as e:
            if expect not in str(e):
                print(f"FAIL: {name}: caught for the wrong reason: {e}")
                failures += 1
    # What is fine: a good state; a best score that lags off the main-tick beat; no pictures
    # before Start; the best score carried over from the last game.
    fine = [
        ("good state", good, 200, None),
        ("best score lags between ticks", variant(("vars", "HiScore"), 6, t=1085), 200, None),
        ("no pictures before Start", variant(("sprites", "Image1", "Picture"), None, t=150), 200, None),
    ]
    for name, d, start, before in fine:
        c = Checker(start=start, hiscore_before=before)
        try:
            c.check(d)
        except Broken as e:
            print(f"FAIL: {name}: wrongly refused: {e}")
            failures += 1
    c = Checker(start=200, hiscore_before=9)
    try:
        c.check(good)
        print("FAIL: not caught: the best score not carried over")
        failures += 1
    except Broken:
        pass
    print("self-test:", "ok" if failures == 0 else f"{failures} failures")
    return 1 if failures else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sim")
    ap.add_argument("--assets")
    ap.add_argument("--game-hours", type=float)
    ap.add_argument("--game-minutes", type=float)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--log", help="one line of figures per game, CSV")
    ap.add_argument("--require-flat", action="store_true", help="fail (exit 3) unless memory stays flat")
    ap.add_argument("--self-test", action="store_true")
    a = ap.parse_args()
    if a.self_test:
        return self_test()
    if not a.sim or (a.game_hours is None) == (a.game_minutes is None):
        ap.error("give --sim and one of --game-hours or --game-minutes")
    target_ms = (a.game_hours * 60 if a.game_hours is not None else a.game_minutes) * 60_000

    workdir = tempfile.mkdtemp(prefix="tarvik-soak-")
    data_dir = os.path.join(workdir, "data")
    os.mkdir(data_dir)
    # A copy of the driver of our own: a rebuild during a long soak must not pull it away.
    sim = os.path.join(workdir, "tarvik-sim")
    shutil.copy2(a.sim, sim)
    log = open(a.log, "w") if a.log else None
    if log:
        log.write("seed,game_ms,dumps,peak_rss_kb,score,hits,ships_sunk,hiscore\n")
    runs = []
    played = 0
    hiscore = None
    t0 = time.monotonic()
    try:
        seed = a.seed
        while played < target_ms:
            r = run_game(sim, a.assets, data_dir, seed, hiscore, workdir)
            hiscore = r["hiscore"]
            runs.append(r)
            played += r["game_ms"]
            if log:
                log.write(f"{seed},{r['game_ms']},{r['dumps']},{r['rss_kb']},{r['score']},{r['hits']},{r['ships']},{r['hiscore']}\n")
                log.flush()
            seed += 1
    except Broken as e:
        print(f"soak: BROKEN after {len(runs)} games: {e}", file=sys.stderr)
        return 1
    wall = time.monotonic() - t0
    shutil.rmtree(workdir, ignore_errors=True)

    n = len(runs)
    rss = [r["rss_kb"] for r in runs]
    mins = [r["game_ms"] / 60_000 for r in runs]
    # A game's picture banks load on first use (the burst frames at the first hit, the burning
    # ship at the third), so peak memory is compared among games that loaded the same banks:
    # late games must not use more than early ones, nor long games more than short ones.
    groups = {}
    for r in runs:
        groups.setdefault(min(r["hits"], 3) if r["hits"] != 2 else 1, []).append(r)
    flat = True
    notes = []
    for key in sorted(groups):
        g = groups[key]
        if len(g) < 6:
            continue
        half = len(g) // 2
        early = statistics.median(r["rss_kb"] for r in g[:half])
        late = statistics.median(r["rss_kb"] for r in g[half:])
        xs = [r["game_ms"] / 60_000 for r in g]
        ys = [r["rss_kb"] for r in g]
        slope = 0.0
        if statistics.pvariance(xs) > 0:
            mx, my = statistics.mean(xs), statistics.mean(ys)
            slope = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)
        ok = late <= early * 1.05 + 1024 and slope * max(xs) < 2048
        flat = flat and ok
        label = {0: "no hit", 1: "1-2 hits", 3: "3+ hits"}[key]
        notes.append(f"{label}: {len(g)} games, early {early / 1024:.1f} MB, late {late / 1024:.1f} MB, "
                     f"{slope:+.0f} KB per game-minute")
    print(f"soak: {n} games, {played / 3_600_000:.2f} game-hours "
          f"({sum(r['dumps'] for r in runs)} dumps checked) in {wall:.1f} s wall")
    print(f"soak: games last {min(mins):.2f} to {max(mins):.2f} game-minutes (median {statistics.median(mins):.2f}); "
          f"{sum(r['hits'] for r in runs)} hits, up to {max(r['hits'] for r in runs)} in a game; "
          f"ships sunk up to {max(r['ships'] for r in runs)}; best score {hiscore}")
    print(f"soak: peak memory per game {min(rss) / 1024:.1f} to {max(rss) / 1024:.1f} MB "
          f"(median {statistics.median(rss) / 1024:.1f}); memory flat: {'yes' if flat else 'NO'}")
    for note in notes:
        print(f"soak:   {note}")
    return 3 if a.require_flat and not flat else 0


if __name__ == "__main__":
    sys.exit(main())
