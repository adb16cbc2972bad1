"""A long game played by script: the plane parks where no fighter can hit it and bombs
the ship once on every pass, so ships burn and sink one after another.

At Left 920 the plane lines up with a fighter column: that fighter's corners lie on the
plane's borders and the other columns miss it, so it is never hit. It gets there from the
right edge, 4 notches back from the 1040 clamp."""
from simlib import SEA

SEA_DOWN = f"down Form1 {SEA[0]} {SEA[1]}"


def ship_tops(ticks, sink_ticks):
    """The ship's Top after each main tick, given the ticks on which it sinks."""
    top, tops = 40, [40]
    for k in range(1, ticks + 1):
        top += 10
        if top > 2000:
            top = -150
        if k in sink_ticks:
            top = -250
        tops.append(top)
    return tops


def campaign(ships):
    """Events that sink `ships` ships; returns (events, hit ticks, sink ticks).
    A hit at tick k happens at 80k + 20 ms, when the bomb released 1000 ms before
    strikes with the ship's Top at 200."""
    events = [(0, f"{SEA_DOWN} 2"), (1530, f"{SEA_DOWN} 1"), (1530, f"{SEA_DOWN} 1"), (1850, f"{SEA_DOWN} 2")]
    hits, sinks = [], []
    k, ready = 13, 0  # the first pass; the plane is moving right towards the edge
    while len(sinks) < ships:
        tops = ship_tops(k + 400, set(sinks))
        while tops[k] != 200 or k < ready:
            k += 1
        release = 80 * k + 20 - 1000
        x = 650 if release < 1840 else 1000  # on the plane, wherever it is then
        events.append((release, f"click Form1 {x} 600"))
        hits.append(k)
        ready = k + 60  # the burst is over 4 s after the hit
        if len(hits) % 8 == 0:
            s = k + 1
            sinks.append(s)
            # Put back at 472 by the sinking: park at 920 again.
            events += [(80 * s + 10, f"{SEA_DOWN} 2"), (80 * (s + 19) + 10, f"{SEA_DOWN} 1"),
                       (80 * (s + 19) + 10, f"{SEA_DOWN} 1"), (80 * (s + 23) + 10, f"{SEA_DOWN} 2")]
        k += 1
    return events, hits, sinks


# ---------------------------------------------------------------- planning by probing
# For the rarer moments (a crash under way when a ship sinks), scripts are planned by
# running the driver and looking: the game is deterministic, so what a probe shows is
# what the final run will do.

def park(at, left):
    """Events that take a still plane standing at `left` at time `at` to Left 920."""
    s = at // 80 + 1  # the first main tick after `at`
    notches = -(-(1040 - int(left)) // 30)
    return [(80 * s - 70, f"{SEA_DOWN} 2"), (80 * (s + notches - 1) + 10, f"{SEA_DOWN} 1"),
            (80 * (s + notches - 1) + 10, f"{SEA_DOWN} 1"), (80 * (s + notches + 3) + 10, f"{SEA_DOWN} 2")]


def probe(play, events, until):
    """The state after every main tick up to `until`."""
    r = play(events=events, until=until, every=80)
    return [r.at(t) for t in range(0, until + 1, 80)]


def next_pass(ticks, after):
    """The first tick k whose ship Top is 200, with its release (80k + 20 - 1000) after `after`."""
    for k, d in enumerate(ticks):
        if d["sprites"]["Image1"]["Top"] == 200 and 80 * k + 20 - 1000 > after:
            return k
    return None
