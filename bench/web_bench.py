#!/usr/bin/python3
"""Figures for the game in the browser, beside the desktop game's, in one run:

  - page load to the title scene from 127.0.0.1 (median of 5 fresh loads)
  - the whole site's size
  - the browser's CPU (every chromium process) with the title up, and during play
  - the desktop game's CPU during the same play, under an Xvfb of its own (as bench/run.sh)
  - the tick rate in the page: main ticks counted against the page's clock over 20 s of play
  - the browser's own floor, in the same browser: a page whose canvas, as large as the game's,
    changes one small square as often as the main tick comes (what any page that shows a change
    at that rate costs here, before drawing anything of the game)

    bench/web_bench.py [--site build-web/site] [--build build]

Needs the site (./dev web), chromium and python3-websocket, and for the desktop side Xvfb and
xdotool. Figures, not a test: nothing here fails on a slow machine.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
import cdp  # noqa: E402

HZ = os.sysconf("SC_CLK_TCK")
START = (532, 668)


def cpu_ticks(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except (FileNotFoundError, ProcessLookupError, IndexError):
            pass
    return total


def descendants(root):
    """The process and every process under it."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (FileNotFoundError, ProcessLookupError, IndexError, ValueError):
            continue
        children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def cpu_percent(pids_of, seconds, during=None):
    """CPU of the processes over `seconds`, in % of one core; `during` runs meanwhile."""
    a = cpu_ticks(pids_of())
    start = time.monotonic()
    if during:
        during(seconds)
    else:
        time.sleep(seconds)
    b = cpu_ticks(pids_of())
    return (b - a) * 100.0 / ((time.monotonic() - start) * HZ)


def steer_in_page(tab):
    def steer(seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            tab.click_scene(1200, 740, button="right")
            time.sleep(1)
            tab.click_scene(40, 740, button="left")
            time.sleep(1)
    return steer


FLOOR_PAGE = """<!doctype html><html><body style="margin:0"><canvas id="c" width="%d" height="%d"></canvas>
<script>
const ctx = document.getElementById('c').getContext('2d', { alpha: false, desynchronized: true });
let n = 0;
setInterval(() => { n++; ctx.fillStyle = n %% 2 ? '#f00' : '#00f'; ctx.fillRect(100, 100, 10, 10); }, 80);
</script></body></html>
"""


def floor_cpu(browser, width, height):
    """The browser's CPU with a page that changes a 10 x 10 square of a canvas 12.5 times a second."""
    folder = tempfile.mkdtemp(prefix="tarvik-floor-")
    with open(os.path.join(folder, "index.html"), "w") as f:
        f.write(FLOOR_PAGE % (width, height))
    site = cdp.Site(folder)
    try:
        tab = browser.tab(site.url)
        cdp.wait_until("the floor page", lambda: tab.evaluate("document.getElementById('c') !== null"))
        time.sleep(1)
        figure = cpu_percent(lambda: descendants(browser.process.pid), 10)
        tab.close()
        return figure
    finally:
        site.close()
        shutil.rmtree(folder, ignore_errors=True)


def browser_figures(site_dir):
    site = cdp.Site(site_dir)
    browser = cdp.Browser(width=1400, height=1000)
    try:
        loads = []
        tab = browser.tab("about:blank")
        for _ in range(5):
            tab.goto(site.url)
            cdp.wait_until("the title", lambda: tab.evaluate(
                "performance.getEntriesByName('tarvik-title').length > 0 && "
                "performance.getEntriesByType('navigation').length > 0"))
            loads.append(tab.evaluate("performance.getEntriesByName('tarvik-title')[0].startTime"))
            tab.goto("about:blank")
            cdp.wait_until("a blank page", lambda: tab.evaluate("location.href") == "about:blank")
        tab.goto(site.url)
        tab.wait_state("title")
        time.sleep(1)
        everything = lambda: descendants(browser.process.pid)  # noqa: E731
        title_cpu = cpu_percent(everything, 10)
        tab.click_scene(*START, "title")
        tab.wait_state("play")
        time.sleep(0.5)
        play_cpu = cpu_percent(everything, 10, steer_in_page(tab))

        # The tick rate: main ticks (a point each; no bombs here) against the page's clock,
        # each sample taken just as a tick has come.
        def at_tick():
            first = tab.evaluate("JSON.parse(window.tarvik.state()).vars.Score")
            return cdp.wait_until("a main tick", lambda: tab.evaluate(
                f"(() => {{ const s = JSON.parse(window.tarvik.state()).vars.Score; "
                f"return s !== {first} ? [performance.now(), s] : null; }})()"), every=0.002)
        w1, s1 = at_tick()
        time.sleep(20)
        w2, s2 = at_tick()
        ratio = (s2 - s1) * 80.0 / (w2 - w1)
        canvas = tab.evaluate("[document.getElementById('scene').width, document.getElementById('scene').height]")
        tab.close()
        floor = floor_cpu(browser, *canvas)
        return loads, title_cpu, play_cpu, ratio, (s2 - s1), (w2 - w1), floor, canvas
    finally:
        browser.close()
        site.close()


def desktop_play_cpu(build):
    """The desktop game's CPU over the same 10 s of steering, under an Xvfb of its own."""
    tarvik = os.path.join(build, "src", "app", "tarvik")
    if not os.access(tarvik, os.X_OK):
        return None
    sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
    import e2e
    work = tempfile.mkdtemp(prefix="tarvik-bench-")
    with e2e.Xvfb() as xs:
        game = e2e.Game(tarvik, work, xs.display)
        try:
            title, _, _ = e2e.wait_window(xs.display, "TARVIK", game, timeout=30)
            e2e.click(xs.display, title, 516, 668)
            field, _, _ = e2e.wait_window(xs.display, "Form1", game, timeout=30)
            time.sleep(0.5)

            def steer(seconds):
                end = time.monotonic() + seconds
                while time.monotonic() < end:
                    e2e.click(xs.display, field, 1200, 740, 3)
                    time.sleep(1)
                    e2e.click(xs.display, field, 40, 740, 1)
                    time.sleep(1)
            figure = cpu_percent(lambda: [game.proc.pid], 10, steer)
            if game.proc.poll() is not None:
                return None
            return figure
        finally:
            game.stop()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--site", default=os.path.join(HERE, "..", "build-web", "site"))
    p.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    args = p.parse_args()
    size = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(args.site) for f in fs)
    print(f"TARVIK in the browser, on {os.cpu_count()} cores (chromium headless, every process counted)")
    print(f"the whole site: {size / 1e6:.2f} MB ({size} bytes)  [target <= 3 MB]")
    loads, title_cpu, play_cpu, ratio, ticks, wall, floor, canvas = browser_figures(args.site)
    print(f"page load to the title: median {statistics.median(loads):.0f} ms (loads: "
          f"{', '.join(f'{l:.0f}' for l in loads)})  [target <= 1000]")
    print(f"browser CPU with the title up: {title_cpu:.2f} % of a core over 10 s  [target ~ 0]")
    print(f"browser CPU during play: {play_cpu:.2f} % of a core over 10 s")
    desktop = desktop_play_cpu(args.build)
    if desktop is None:
        print("desktop game CPU during play: not measured (no build/src/app/tarvik)")
    else:
        print(f"desktop game CPU during the same play: {desktop:.2f} % of a core over 10 s; the browser uses "
              f"{play_cpu / max(desktop, 0.01):.1f} times that  [target <= 2]")
    print(f"the browser's floor: a page changing a 10 x 10 square of a {canvas[0]} x {canvas[1]} canvas 12.5 times "
          f"a second: {floor:.2f} % of a core over 10 s")
    print(f"tick rate in the page: {ticks} main ticks in {wall:.0f} ms of the page's clock: ratio {ratio:.4f}  "
          f"[target 1.000 +- 0.005]")


if __name__ == "__main__":
    main()
