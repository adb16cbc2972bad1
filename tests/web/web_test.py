#!/usr/bin/python3
"""The game in a real browser: Debian's chromium, headless, driven over the DevTools protocol with
real input events; the site built by `./dev web`, served on 127.0.0.1 by the test.

    web_test.py CASE --site DIR --sim PATH --assets DIR

Cases:
  title_and_scene_box       the title fills the canvas, whose box has the scene's aspect at any
                            window size; Start (a click) brings the play field
  steer_bomb_double_click_hit  steering both ways (the right button with no menu), a bomb, a
                            double click on the plane, a hit; the page's Close ends the game as
                            closing the desktop window does, and the downloaded recording plays
                            in tarvik-sim to its end line
  pause_keys_and_hiding     Enter presses Start; P and Esc pause and resume; a click on the
                            paused field resumes and goes no further; hiding the tab pauses, and
                            the game clock stands while it is hidden; the window losing the focus
                            pauses play, not the title; M mutes, and it is kept
  game_over_and_play_again  left alone, the game ends in the game-over scene with the scores
                            and the hall of fame, which it enters by the desktop's rules; its
                            "Download recording" reaches its end line in tarvik-sim; Enter
                            starts a new game at a new title
  hall_of_fame_damaged      a damaged table is named and left as it is; a game closed in play
                            enters a good one
  best_score_kept           the best score's text is raised by the desktop's rules, other lines
                            kept byte for byte; it survives a reload; two tabs never lower it;
                            refused storage: the game plays and says once that it keeps none
  bad_files_named           a damaged picture at start or at Start is named in the page and costs
                            no stored score; a missing sound is named and the game plays on
  recordings_across_hosts   a desktop recording plays in the page to the same end; a damaged or
                            foreign recording, dropped on the page or picked, gets the driver's
                            message with its line number
  keys_steer_and_bomb       arrows and A/D steer both ways (a held key is one press, its release
                            on key up, nothing while paused), Space and Up bomb; the downloaded
                            recording reaches its end line in tarvik-sim
  pad_steers_and_bombs      a pad through the Gamepad API: read only while one is connected; its
                            Start, stick, d-pad and A play as the keys; the recording replays
  overlays_looked_at        the keys line on the title, a replay's mark, the sound's notice (gone
                            by itself) and mark, the paused replay dimmed with its letterbox; the
                            replay still reaches its recording's end
Exit 0: passed; 77: the site or chromium is missing (skipped); anything else: failed.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import cdp  # noqa: E402
from cdp import Failure, wait_until  # noqa: E402

SKIP = 77
START = (532, 668)  # the middle of 開始 on the title (472..593 x 640..697)
# Open sea on the play field: right of every fighter's and the ship's column, clear of the plane.
# Two spots further apart than a double click's reach, so that presses in turn stay presses.
SEA = (1200, 700)
SEA2 = (1250, 620)
STORED = "[SECTION]\r\nKEY= 5 ; set by hand\r\n[OTHER]\r\nx=1\r\n"
FAME = "# my best ever\n500000 2026-01-01T00:00:00Z -\n1 2025-06-01T12:00:00Z -\n"


def check(cond, message):
    if not cond:
        raise Failure(message)


class Session:
    """A browser and the site for one case; the work folder for what it writes."""

    def __init__(self, args, site=None, downloads=True, **browser):
        self.args = args
        self.work = tempfile.mkdtemp(prefix="tarvik-web-")
        self.downloads = os.path.join(self.work, "downloads")
        os.makedirs(self.downloads)
        self.site = cdp.Site(site or args.site)
        self.browser = cdp.Browser(downloads=self.downloads if downloads else None, **browser)

    def __enter__(self):
        return self

    def __exit__(self, kind, *exc):
        try:
            if kind is None:
                thrown = self.browser.take_events("Runtime.exceptionThrown")
                check(not thrown, "the page threw: " + "; ".join(
                    t["exceptionDetails"].get("exception", {}).get("description", t["exceptionDetails"]["text"])
                    for t in thrown))
        finally:
            self.close()

    def close(self):
        self.browser.close()
        self.site.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def tab(self, before_load=None, new_window=False):
        return self.browser.tab(self.site.url, before_load, new_window)

    def site_copy(self, change):
        """A copy of the site, changed by change(folder); served by a second server."""
        folder = os.path.join(self.work, f"site-{len(os.listdir(self.work))}")
        shutil.copytree(self.args.site, folder)
        change(folder)
        return cdp.Site(folder)

    def download(self, tab):
        """Clicks "Download recording"; the text of the file that lands."""
        before = set(os.listdir(self.downloads))
        tab.click_element("#download")

        def landed():
            new = [f for f in set(os.listdir(self.downloads)) - before
                   if not f.endswith(".crdownload") and f.endswith(".script")]
            return new[0] if new else None
        name = wait_until("the downloaded recording", landed)
        path = os.path.join(self.downloads, name)
        # The file is whole once its end line is in.
        wait_until("the whole recording", lambda: open(path).read().rstrip("\n").split("\n")[-1].startswith("# end "))
        return path


def start(tab):
    tab.wait_state("title")
    tab.click_scene(*START, "title")
    tab.wait_state("play")
    return tab.wait_game("the first main tick", lambda s: s["vars"]["Score"] > 0)


def plane_centre(state):
    p = state["sprites"]["Image2"]
    return int(p["Left"]) + 125, int(p["Top"]) + 125


def paired_presses(text):
    """The mouse presses of a recording, each checked to have its release at the same point."""
    lines = [line.split() for line in text.splitlines() if line and not line.startswith("#")]
    presses = []
    for i, words in enumerate(lines):
        if words[1] != "down":
            continue
        up = next((w for w in lines[i + 1:] if w[1] == "up" and w[2:] == words[2:]), None)
        check(up is not None, f"the press {' '.join(words)} has no release at its point")
        presses.append(words)
    return presses


def region(tab, x, y, w, h, scene="play"):
    """The canvas over field rectangle x, y, w, h of the scene shown: a digest of its pixels, how
    many are near white, and how many dark (a box behind a mark, or the dimmed field)."""
    fw, fh = cdp.SCENES[scene]
    return tab.evaluate(f"""(() => {{ const c = document.getElementById('scene');
        const sx = c.width / {fw}, sy = c.height / {fh};
        const d = c.getContext('2d').getImageData(Math.round({x} * sx), Math.round({y} * sy),
                                                  Math.round({w} * sx), Math.round({h} * sy)).data;
        let hash = 2166136261, white = 0, dark = 0;
        for (let i = 0; i < d.length; i += 4) {{
          hash = Math.imul(hash ^ (d[i] | d[i + 1] << 8 | d[i + 2] << 16), 16777619) >>> 0;
          if (d[i] > 220 && d[i + 1] > 220 && d[i + 2] > 220) ++white;
          if (d[i] < 110 && d[i + 1] < 110 && d[i + 2] < 110) ++dark;
        }}
        return {{hash, white, dark}}; }})()""")


def replay_in_driver(args, recording):
    import e2e
    end, differences = e2e.replay_in_driver(args.sim, args.assets, recording)
    check(not differences, f"the driver's replay of {recording} differs from its end line: {differences}")
    return end


# ---------------------------------------------------------------- cases

def title_and_scene_box(args):
    with Session(args) as s:
        tab = s.tab()
        tab.wait_state("title")
        left, top, width, height = tab.box("#scene")
        check(abs(width / height - 1009 / 727) < 0.01, f"the title's box is {width} x {height}")
        # The canvas shows the title art: its red letters up left, the sea down below.
        pixels = tab.evaluate("""(() => { const c = document.getElementById('scene');
            const g = c.getContext('2d'); const at = (x, y) => Array.from(g.getImageData(
              Math.floor(x * c.width / 1009), Math.floor(y * c.height / 727), 1, 1).data);
            return [at(300, 150), at(960, 440), at(40, 450)]; })()""")
        check(pixels[0][0] > 150 and pixels[0][1] < 120, f"no red title letters at 300, 150: {pixels[0]}")
        check(any(p[2] > 120 and p[0] < 150 for p in pixels[1:]), f"no sea at 960, 440 or 40, 450: {pixels[1:]}")
        # A smaller window: the box shrinks with the scene's aspect, the letterbox is the page.
        window = tab.browser.call("Browser.getWindowForTarget", {"targetId": tab.target})["windowId"]
        tab.browser.call("Browser.setWindowBounds", {"windowId": window, "bounds": {"width": 700, "height": 900}})
        wait_until("the box refitted", lambda: tab.box("#scene")[2] < width)
        _, _, w2, h2 = tab.box("#scene")
        check(abs(w2 / h2 - 1009 / 727) < 0.01, f"after the resize the box is {w2} x {h2}")
        check(w2 <= 700, f"the box ({w2} wide) is wider than the window")
        tab.click_scene(*START, "title")
        tab.wait_state("play")
        _, _, w3, h3 = tab.box("#scene")
        check(abs(w3 / h3 - 1280 / 768) < 0.01, f"the play field's box is {w3} x {h3}")
        state = tab.wait_game("the play field", lambda st: st["windows"]["Form1"])
        check(not state["windows"]["Form11"], "the title is still up")


def steer_bomb_double_click_hit(args):
    with Session(args) as s:
        tab = s.tab()
        tab.evaluate("""window.menus = []; window.addEventListener('contextmenu',
                        e => window.menus.push(e.defaultPrevented))""")
        state = start(tab)
        # The plane first: the ship is in reach of a bomb just after Start.
        tab.click_scene(*plane_centre(state))
        tab.wait_game("a bomb", lambda st: st["sprites"]["Image6"]["Visible"])
        # Steering: the right button sends the plane right, the left stops it, then sends it left.
        for i, (button, dx) in enumerate((("right", 30), ("left", 0), ("left", -30), ("right", 0))):
            tab.click_scene(*(SEA if i % 2 == 0 else SEA2), button=button)
            tab.wait_game(f"PlaneDx {dx} after a {button} press", lambda st, dx=dx: st["vars"]["PlaneDx"] == dx)
        check(tab.evaluate("window.menus") == [True, True], f"context menus: {tab.evaluate('window.menus')}")
        # A double click on the plane: its second press is the model's, and drops a bomb.
        state = tab.wait_game("the bomb gone", lambda st: not st["sprites"]["Image6"]["Visible"], timeout=90)
        x, y = tab.scene_point(*plane_centre(state))
        tab.click(x, y, clicks=1)
        tab.click(x, y, clicks=2)
        tab.wait_game("a bomb from the double click", lambda st: st["sprites"]["Image6"]["Visible"])
        # Bombs until one hits the ship and bursts on it (each bomb waited for to its end).
        deadline = time.monotonic() + 120
        while True:
            state = tab.wait_game("the field free for a bomb", lambda st: not st["sprites"]["Image6"]["Visible"],
                                  timeout=90)
            check(time.monotonic() < deadline, "no hit on the ship in 120 s of bombing")
            hits = state["vars"]["TargetHits"]
            tab.click_scene(*plane_centre(state))
            state = tab.wait_game("a burst, or the bomb gone",
                                  lambda st: (st["sprites"]["Image6"]["Picture"] or "").startswith("Form9")
                                  or (st["vars"]["TargetHits"] == hits and not st["sprites"]["Image6"]["Visible"]
                                      and st["t"] > state["t"] + 300))
            if state["vars"]["TargetHits"] > hits:
                break
        check(state["vars"]["Score"] >= 100, f"a hit scored too little: {state['vars']}")
        # The page's Close does what closing the play field does: the best score kept, the end.
        tab.click_element("#quit")
        tab.wait_state("ended")
        kept = tab.evaluate("localStorage.getItem('tarvik/tarvik.ini')")
        check(kept and kept.startswith("[SECTION]\nKEY= "), f"the best score kept is {kept!r}")
        recording = s.download(tab)
        text = open(recording).read()
        check("\n" in text and " dbldown Form1 " in text, "the recording has no second press of a double click")
        check(" down Form1 " in text and " 2\n" in text, "the recording has no right-button press")
        end = replay_in_driver(args, recording)
        check(end["ended"] and end["vars"]["TargetHits"] >= 1, f"the recording's end: {end['vars']}")


def pause_keys_and_hiding(args):
    with Session(args) as s:
        tab = s.tab()
        tab.wait_state("title")
        # The browser window losing the focus pauses play only, as the desktop's game window does.
        # Headless chromium keeps every window focused: the page is told as a browser tells it.
        lose_focus = "window.dispatchEvent(new FocusEvent('blur'))"
        tab.evaluate(lose_focus)
        check(tab.page_state() == "title", f"the title went to {tab.page_state()} on losing the focus")
        tab.key("Enter")  # Start, as a click in its middle
        tab.wait_state("play")
        tab.evaluate(lose_focus)
        check(tab.page_state() == "paused", f"play went on without the focus: {tab.page_state()}")
        tab.key("p")
        tab.wait_state("play")
        for key in ("p", "Escape"):
            tab.key(key)
            tab.wait_state("paused")
            t = tab.state()["t"]
            tab.key(key)
            tab.wait_state("play")
            tab.wait_game("the clock going on", lambda st, t=t: st["t"] > t)
        # A click on the paused field resumes play and goes no further.
        tab.key("p")
        tab.wait_state("paused")
        dx = tab.state()["vars"]["PlaneDx"]
        tab.click_scene(*SEA, button="right")
        tab.wait_state("play")
        t = tab.state()["t"]
        tab.wait_game("a few ticks", lambda st: st["t"] > t + 300)
        check(tab.state()["vars"]["PlaneDx"] == dx, "the click that resumed play steered the plane")
        # Hiding the tab pauses; the clock stands while it is hidden and after, until resumed.
        other = s.browser.call("Target.createTarget", {"url": s.site.url, "newWindow": False})["targetId"]
        s.browser.call("Target.activateTarget", {"targetId": other})
        tab.wait_state("paused")
        check(tab.evaluate("document.visibilityState") == "hidden", "the tab is not hidden")
        t = tab.state()["t"]
        session = s.browser.call("Target.attachToTarget", {"targetId": other, "flatten": True})["sessionId"]
        other_tab = cdp.Tab(s.browser, other, session)
        other_tab.wait_state("title")  # work done elsewhere meanwhile
        check(tab.state()["t"] == t, "the game clock went on while the tab was hidden")
        s.browser.call("Target.activateTarget", {"targetId": tab.target})
        wait_until("the tab shown again", lambda: tab.evaluate("document.visibilityState") == "visible")
        check(tab.page_state() == "paused" and tab.state()["t"] == t, "play went on by itself after the tab came back")
        tab.key("p")
        tab.wait_state("play")
        # M: sound off, kept in the settings, and still off after a reload.
        tab.key("m")
        wait_until("the sound off", lambda: tab.evaluate("document.getElementById('mute').textContent") == "Sound on")
        settings = tab.evaluate("localStorage.getItem('tarvik/settings.conf')")
        check(settings and "muted=1" in settings.splitlines(), f"the settings kept: {settings!r}")
        tab.reload()
        tab.wait_state("title")
        check(tab.evaluate("document.getElementById('mute').textContent") == "Sound on", "sound on again after a reload")


def seeded(key, text):
    """A script that puts `text` into the page's storage under `key`, before the page's first load only."""
    return f"""if (!sessionStorage.getItem('seeded')) {{
        sessionStorage.setItem('seeded', '1'); localStorage.setItem({json.dumps(key)}, {json.dumps(text)}); }}"""


def game_over_and_play_again(args):
    with Session(args) as s:
        tab = s.tab(before_load=seeded("tarvik/halloffame.txt", FAME))
        start(tab)
        tab.wait_state("gameover", timeout=150)
        _, _, w, h = tab.box("#scene")
        check(abs(w / h - 1031 / 726) < 0.01, f"the game-over box is {w} x {h}")
        state = tab.state()
        check(state["vars"]["PlanesLeft"] == 0 and state["windows"]["Form12"], f"game over in {state['vars']}")
        kept = tab.evaluate("localStorage.getItem('tarvik/tarvik.ini')")
        check(kept == f"[SECTION]\nKEY= {state['vars']['HiScore']}\n", f"the best score kept is {kept!r}")
        # The game enters the hall of fame by the desktop's rules: between the two it beat and
        # did not, the player's comment kept.
        fame = tab.evaluate("localStorage.getItem('tarvik/halloffame.txt')").split("\n")
        entries = [line for line in fame if line and not line.startswith("#")]
        check("# my best ever" in fame and len(entries) == 3 and entries[0] == "500000 2026-01-01T00:00:00Z -"
              and entries[1].split()[0] == str(state["vars"]["Score"]) and entries[1].endswith(" -")
              and entries[2] == "1 2025-06-01T12:00:00Z -", f"the hall of fame kept: {fame}")
        recording = s.download(tab)
        end = replay_in_driver(args, recording)
        check(not end["ended"] and end["windows"]["Form12"], "the recording's end is not the game-over scene")
        tab.screenshot(os.path.join(s.work, "gameover.png"))
        if os.environ.get("TARVIK_WEB_SHOTS"):
            shutil.copy(os.path.join(s.work, "gameover.png"), os.environ["TARVIK_WEB_SHOTS"])
        tab.key("Enter")
        tab.wait_state("title")
        state = tab.wait_game("a new run", lambda st: st["windows"]["Form11"])
        check(state["vars"]["Score"] == 0 and state["vars"]["HiScore"] == end["vars"]["HiScore"],
              f"the new run starts at {state['vars']}")
        check(state["t"] < end["t"], "the new run's clock did not start again")


def hall_of_fame_damaged(args):
    damaged = "# mine\n12 2026-13-01T00:00:00Z -\n"  # no 13th month
    with Session(args) as s:
        tab = s.tab(before_load=seeded("tarvik/halloffame.txt", damaged))
        start(tab)
        tab.click_element("#quit")
        tab.wait_state("ended")
        wait_until("the damaged table named", lambda: any("hall of fame" in n and "line 2" in n for n in tab.notices()))
        kept = tab.evaluate("localStorage.getItem('tarvik/halloffame.txt')")
        check(kept == damaged, f"the damaged table became {kept!r}")
        # A good table: a game closed in play enters it.
        tab.evaluate("localStorage.setItem('tarvik/halloffame.txt', '7 2026-01-01T00:00:00Z -\\n')")
        tab.click_element("#again")
        start(tab)
        state = tab.wait_game("a score past 7", lambda st: st["vars"]["Score"] > 7)
        tab.click_element("#quit")
        tab.wait_state("ended")
        fame = tab.evaluate("localStorage.getItem('tarvik/halloffame.txt')")
        entries = [line for line in fame.split("\n") if line and not line.startswith("#")]
        check(len(entries) == 2 and int(entries[0].split()[0]) >= state["vars"]["Score"]
              and entries[1] == "7 2026-01-01T00:00:00Z -", f"the hall of fame kept: {fame!r}")


def best_score_kept(args):
    with Session(args) as s:
        tab = s.tab(before_load=seeded("tarvik/tarvik.ini", STORED))
        start(tab)
        state = tab.wait_game("a score past the stored 5", lambda st: st["vars"]["Score"] > 8)
        check(state["vars"]["HiScore"] >= state["vars"]["Score"], "the best score does not follow the score")
        tab.click_element("#quit")
        tab.wait_state("ended")
        best = tab.state()["vars"]["HiScore"]
        kept = tab.evaluate("localStorage.getItem('tarvik/tarvik.ini')")
        want = STORED.replace("KEY= 5 ; set by hand", f"KEY= {best}")
        check(kept == want, f"the stored text is {kept!r}, not {want!r}")
        tab.reload()
        tab.wait_state("title")
        check(tab.state()["vars"]["HiScore"] == best, f"after a reload the best score is {tab.state()['vars']}")

        # Two tabs on one page: the one that closes last with less never lowers the other's best.
        first = tab
        second = s.tab(new_window=True)  # both in view: neither pauses
        start(first)
        first.wait_game("a lead", lambda st: st["vars"]["Score"] > best + 30)
        start(second)
        second.wait_game("a score above the stored best", lambda st: st["vars"]["Score"] > best)
        first.click_element("#quit")
        first.wait_state("ended")
        high = first.state()["vars"]["HiScore"]
        second.click_element("#quit")
        second.wait_state("ended")
        low = second.state()["vars"]["HiScore"]
        check(low < high, f"the second tab ({low}) did not end below the first ({high})")
        kept = second.evaluate("localStorage.getItem('tarvik/tarvik.ini')")
        check(kept == STORED.replace("KEY= 5 ; set by hand", f"KEY= {high}"), f"two tabs left {kept!r}")

    # Storage refused (as a browser blocking the site's data does): the game plays, says so once.
    with Session(args) as s:
        tab = s.tab(before_load="""Object.defineProperty(window, 'localStorage', {get() {
            throw new DOMException('refused', 'SecurityError'); }});""")
        start(tab)
        refused = [n for n in tab.notices() if "keeps no best score" in n]
        check(len(refused) == 1, f"notices: {tab.notices()}")
        tab.click_element("#quit")
        tab.wait_state("ended")
        check(len([n for n in tab.notices() if "keeps no best score" in n]) == 1, f"notices: {tab.notices()}")


def bad_files_named(args):
    with Session(args) as s:
        def cut(name):
            def change(folder):
                path = os.path.join(folder, "pictures", name)
                data = open(path, "rb").read()
                open(path, "wb").write(data[: len(data) // 2])
            return change

        # The title art cut short: named at start; the stored score untouched.
        damaged = s.site_copy(cut("title.gif"))
        try:
            tab = s.browser.tab(damaged.url, before_load=f"localStorage.setItem('tarvik/tarvik.ini', {json.dumps(STORED)})")
            tab.wait_state("stopped")
            message = " ".join(tab.notices())
            check("pictures/title.gif" in message and "cut short" in message, f"notices: {tab.notices()}")
            check(tab.evaluate("localStorage.getItem('tarvik/tarvik.ini')") == STORED, "the stored score changed")
        finally:
            damaged.close()

        # A fighter's picture damaged: named at Start, when the game first reaches for it.
        def scramble(folder):
            path = os.path.join(folder, "pictures", "form3_0.gif")
            data = bytearray(open(path, "rb").read())
            for i in range(800, len(data) - 10, 7):
                data[i] ^= 0x5A
            open(path, "wb").write(bytes(data))
        damaged = s.site_copy(scramble)
        try:
            tab = s.browser.tab(damaged.url)
            tab.wait_state("title")
            tab.evaluate(f"localStorage.setItem('tarvik/tarvik.ini', {json.dumps(STORED)})")
            tab.click_scene(*START, "title")
            tab.wait_state("stopped")
            check(any("pictures/form3_0.gif" in n for n in tab.notices()), f"notices: {tab.notices()}")
            check(tab.evaluate("localStorage.getItem('tarvik/tarvik.ini')") == STORED, "the stored score changed")
        finally:
            damaged.close()

        # A missing sound: named, and the game plays on without it.
        silent = s.site_copy(lambda folder: os.remove(os.path.join(folder, "sounds", "fall.mp3")))
        try:
            tab = s.browser.tab(silent.url)
            state = start(tab)
            check(any("sounds/fall.mp3" in n for n in tab.notices()), f"notices: {tab.notices()}")
            tab.click_scene(*plane_centre(state))
            tab.wait_game("a bomb, silent", lambda st: st["sprites"]["Image6"]["Visible"])
            check(tab.page_state() == "play", f"the page is {tab.page_state()}")
        finally:
            silent.close()


def desktop_recording(args, work, close_at=6400):
    """A run as the desktop game records it, the play field closed at close_at: its inputs, and
    its end line as the driver's dump prints the state then. Its lines, and the file."""
    script = ["# TARVIK: one run of the game, recorded as a tarvik-sim script", "# written by: tarvik 1.0.0",
              "# date: 2025-05-01T18:02:11Z", "# best score at load: 40",
              "1700 down Form11 532 668 1", "1760 up Form11 532 668 1",
              "2000 down Form1 613 605 1", "2080 up Form1 613 605 1",
              "2600 down Form1 1200 700 2", "2650 up Form1 1200 700 2",
              "3400 move Form1 700 600 0", "3450 move Form1 720 610 0",
              "4100 down Form1 40 700 1", "4150 up Form1 40 700 1",
              "5000 down Form1 300 700 1", "5100 up Form1 300 700 1", "5200 dbldown Form1 300 700",
              "5260 up Form1 300 700 1", f"{close_at} close Form1"]
    run = subprocess.run([args.sim, "--assets", args.assets, "--hiscore", "40"],
                         input="\n".join(script[4:]) + "\n", capture_output=True, text=True, timeout=60)
    check(run.returncode == 0, f"tarvik-sim: {run.stderr}")
    end = run.stdout.splitlines()[-1]
    recording = os.path.join(work, "desktop.script")
    with open(recording, "w") as f:
        f.write("\n".join(script) + "\n# end " + end + "\n")
    return script, recording


def pick_recording(tab, path):
    """Picks a recording with the page's file picker, as the player's "Watch a recording" does."""
    doc = tab.call("DOM.getDocument")["root"]["nodeId"]
    pick = tab.call("DOM.querySelector", {"nodeId": doc, "selector": "#pick"})["nodeId"]
    tab.call("DOM.setFileInputFiles", {"nodeId": pick, "files": [path]})


def recordings_across_hosts(args):
    with Session(args) as s:
        work = s.work
        script, recording = desktop_recording(args, work)
        tab = s.tab()
        tab.wait_state("title")
        tab.evaluate("document.getElementById('speed').value = '4'")
        pick_recording(tab, recording)
        tab.wait_state("replay-ended", timeout=90)
        check(tab.evaluate("window.tarvik.replayOutcome()") == "same",
              f"the replay ended elsewhere: {tab.notices()} {tab.state()}")

        # Damaged and foreign recordings: the driver's message, with its line number.
        bad = os.path.join(work, "bad.script")
        with open(bad, "w") as f:
            f.write("\n".join(script[:6] + ["1800 jump Form1 1 2"] + script[6:]) + "\n")
        foreign = os.path.join(work, "picture.script")
        shutil.copy(os.path.join(args.assets, "pictures", "form8.gif"), foreign)
        for path in (bad, foreign):
            driver = subprocess.run([args.sim, "--assets", args.assets, path], capture_output=True, text=True)
            check(driver.returncode == 2, f"the driver took {path}")
            message = driver.stderr.strip().split(": ", 1)[1]  # after the program's name
            check(message.startswith("line "), f"the driver says {message!r}")
            if path == bad:  # dropped on the page, as a player drags a file from their desktop
                tab.drop_file(*tab.scene_point(500, 360, "title"), path)
            else:  # chosen with the file picker
                pick_recording(tab, path)
            wait_until(f"the message for {os.path.basename(path)}",
                       lambda: any(os.path.basename(path) in n and message in n for n in tab.notices()))
        check(tab.page_state() == "replay-ended", f"a bad recording changed the page: {tab.page_state()}")


def keys_steer_and_bomb(args):
    with Session(args) as s:
        tab = s.tab()
        tab.wait_state("title")
        tab.key(" ")  # Space presses Start on the title (and drops no bomb there)
        tab.wait_state("play")
        tab.wait_game("the first main tick", lambda st: st["vars"]["Score"] > 0)
        # Up drops a bomb: a click on the plane (the ship is in reach just after Start).
        tab.key("ArrowUp")
        tab.wait_game("a bomb from Up", lambda st: st["sprites"]["Image6"]["Visible"])
        # Each key steers as its mouse button does: right, then left (stop), left, right (stop).
        # "a" is held with the keyboard repeating it: one press, as a held mouse button is.
        for key, dx in (("ArrowRight", 30), ("a", 0), ("ArrowLeft", -30), ("d", 0)):
            tab.key_down(key)
            state = tab.wait_game(f"PlaneDx {dx} after {key}", lambda st, dx=dx: st["vars"]["PlaneDx"] == dx)
            if key == "a":
                for _ in range(3):
                    tab.key_down(key, repeat=True)
                tab.wait_game("ticks with the key held", lambda st, t=state["t"]: st["t"] > t + 300)
                check(tab.state()["vars"]["PlaneDx"] == 0, f"the repeats of a held key steered: {tab.state()['vars']}")
            tab.key_up(key)
        # Paused, a key steers nothing, nor does its release once play goes on.
        tab.key("p")
        tab.wait_state("paused")
        tab.key("ArrowLeft")
        tab.key("p")
        tab.wait_state("play")
        t = tab.state()["t"]
        state = tab.wait_game("ticks after the pause", lambda st: st["t"] > t + 300)
        check(state["vars"]["PlaneDx"] == 0, f"a key steered while paused: {state['vars']}")
        # Space drops a bomb too, once the last one is gone.
        tab.wait_game("the bomb gone", lambda st: not st["sprites"]["Image6"]["Visible"], timeout=90)
        tab.key(" ")
        tab.wait_game("a bomb from Space", lambda st: st["sprites"]["Image6"]["Visible"])
        tab.click_element("#quit")
        tab.wait_state("ended")
        recording = s.download(tab)
        buttons = [p[5] for p in paired_presses(open(recording).read()) if p[2] == "Form1"]
        # The bomb, right, left, left, right, the bomb: each a press and its release.
        check(buttons == ["1", "2", "1", "1", "2", "1"], f"the presses recorded: {buttons}")
        end = replay_in_driver(args, recording)
        check(end["ended"] and end["vars"]["PlaneDx"] == 0, f"the recording's end: {end['vars']}")


# A pad as the Gamepad API shows one, put in the page before it loads: its buttons and stick set by
# the test, plugged in and out with the browser's events. The DevTools protocol has no way to
# give headless chromium a pad, and a real one needs a device this machine does not have; the
# page reads pads only through navigator.getGamepads() and those two events, so this is exactly
# what it sees of a real pad. The page's animation frames are counted, to see when it polls.
FAKE_PAD = """(() => {
  const pad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
                buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
                axes: [0, 0, 0, 0] };
  let plugged = false;
  Object.defineProperty(navigator, 'getGamepads', { value: () => (plugged ? [pad, null, null, null]
                                                                          : [null, null, null, null]) });
  window.testFrames = 0;
  const frame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (f) => { window.testFrames += 1; return frame(f); };
  window.testPad = {
    plug(on) {
      plugged = on;
      window.dispatchEvent(new Event(on ? 'gamepadconnected' : 'gamepaddisconnected'));
    },
    press(i, on) { pad.buttons[i].pressed = on; pad.buttons[i].value = on ? 1 : 0; },
    stick(x) { pad.axes[0] = x; },
  };
})();"""
PAD_A, PAD_START, PAD_LEFT, PAD_RIGHT = 0, 9, 14, 15


def pad_steers_and_bombs(args):
    with Session(args) as s:
        tab = s.tab(before_load=FAKE_PAD)
        tab.wait_state("title")
        # No pad: the page reads none and runs no frames (the title costs what it did).
        t = tab.state()["t"]
        tab.wait_game("the title for a while", lambda st: st["t"] > t + 500)
        check(tab.evaluate("window.testFrames") == 0, "the page polls with no pad connected")
        tab.evaluate("testPad.plug(true)")
        tab.evaluate(f"testPad.press({PAD_START}, true)")  # Start presses the title's Start
        tab.wait_state("play")
        tab.evaluate(f"testPad.press({PAD_START}, false)")
        tab.wait_game("the first main tick", lambda st: st["vars"]["Score"] > 0)
        tab.evaluate(f"testPad.press({PAD_A}, true)")  # A drops a bomb
        tab.wait_game("a bomb from A", lambda st: st["sprites"]["Image6"]["Visible"])
        tab.evaluate(f"testPad.press({PAD_A}, false)")
        # The stick past half way steers; back to the middle through the dead zone it lets go.
        for setting, undo, dx in (("testPad.stick(0.8)", "testPad.stick(0.3); testPad.stick(0)", 30),
                                  (f"testPad.press({PAD_LEFT}, true)", f"testPad.press({PAD_LEFT}, false)", 0),
                                  ("testPad.stick(-0.9)", "testPad.stick(0)", -30),
                                  (f"testPad.press({PAD_RIGHT}, true)", f"testPad.press({PAD_RIGHT}, false)", 0)):
            tab.evaluate(setting)
            tab.wait_game(f"PlaneDx {dx} after {setting}", lambda st, dx=dx: st["vars"]["PlaneDx"] == dx)
            tab.evaluate(undo)
        check(tab.evaluate("window.testFrames") > 0, "the page never read the pad")
        # Unplugged: every control let go, the polling stops.
        tab.evaluate("testPad.plug(false)")
        frames = tab.evaluate("window.testFrames")
        t = tab.state()["t"]
        tab.wait_game("play for a while", lambda st: st["t"] > t + 500)
        check(tab.evaluate("window.testFrames") == frames, "the page polls after the pad went")
        tab.click_element("#quit")
        tab.wait_state("ended")
        recording = s.download(tab)
        buttons = [p[5] for p in paired_presses(open(recording).read()) if p[2] == "Form1"]
        check(buttons == ["1", "2", "1", "1", "2"], f"the presses recorded: {buttons}")
        end = replay_in_driver(args, recording)
        check(end["ended"] and end["vars"]["PlaneDx"] == 0, f"the recording's end: {end['vars']}")


def overlays_looked_at(args):
    with Session(args) as s:
        shots = os.environ.get("TARVIK_WEB_SHOTS_DIR")
        tab = s.tab()
        tab.wait_state("title")
        # The keys along the title's foot, white on a dark box.
        keys_line = region(tab, 100, 696, 809, 31, "title")
        check(keys_line["white"] > 100 and keys_line["dark"] > 500, f"no keys line on the title: {keys_line}")
        if shots:
            tab.screenshot(os.path.join(shots, "title.png"))
        # A replay, held paused on its play field: its mark down left, the field and the
        # letterbox round it dimmed.
        # (Closed at 9 s: a later end line, with every sound command in it, is longer than a
        # script's line may be.)
        _, recording = desktop_recording(args, s.work, close_at=9000)
        tab.evaluate("document.getElementById('speed').value = '1'")
        pick_recording(tab, recording)
        tab.wait_game("the replay's play field", lambda st: st["windows"]["Form1"] and st["vars"]["Score"] > 0)
        tab.key("p")
        tab.wait_state("replay-paused")
        stage = "getComputedStyle(document.getElementById('stage')).backgroundColor"
        check(tab.evaluate(stage) == "rgb(7, 13, 15)", f"the letterbox while paused: {tab.evaluate(stage)}")
        mark = region(tab, 0, 735, 260, 33)
        check(mark["white"] > 50 and mark["dark"] > 300, f"no replay mark: {mark}")
        notice_at, muted_at = (440, 236, 400, 64), (1080, 735, 200, 33)
        before = region(tab, *notice_at), region(tab, *muted_at)
        # M: "SOUND OFF" across the field for a moment, and a mark while it is off.
        tab.key("m")
        during = wait_until("the sound's notice", lambda: (lambda n: n if n["hash"] != before[0]["hash"] else None)(
            region(tab, *notice_at)))
        check(during["white"] > 100, f"the notice has no text: {during}")
        if shots:
            tab.screenshot(os.path.join(shots, "replay-paused-muted.png"))
        # The notice goes by itself (the page woken for it), the field under it as it was.
        wait_until("the notice gone", lambda: region(tab, *notice_at)["hash"] == before[0]["hash"])
        muted = region(tab, *muted_at)
        check(muted["hash"] != before[1]["hash"] and muted["white"] > 30, f"no muted mark: {muted}")
        tab.key("p")
        tab.wait_state("replay")
        check(tab.evaluate(stage) == "rgb(14, 26, 31)", f"the letterbox after the pause: {tab.evaluate(stage)}")
        # None of it reached the game: the replay ends where the recording did.
        tab.wait_state("replay-ended", timeout=120)
        check(tab.evaluate("window.tarvik.replayOutcome()") == "same",
              f"the replay ended elsewhere: {tab.notices()} {tab.state()}")


CASES = {f.__name__: f for f in (title_and_scene_box, steer_bomb_double_click_hit, pause_keys_and_hiding,
                                  game_over_and_play_again, hall_of_fame_damaged, best_score_kept,
                                  bad_files_named, recordings_across_hosts, keys_steer_and_bomb, pad_steers_and_bombs,
                                  overlays_looked_at)}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("case", choices=sorted(CASES))
    p.add_argument("--site", required=True)
    p.add_argument("--sim", required=True)
    p.add_argument("--assets", required=True)
    args = p.parse_args()
    if not os.path.isfile(os.path.join(args.site, "tarvik.wasm")):
        print(f"skipped: no site in {args.site} (./dev web builds it)")
        return SKIP
    if not os.access(cdp.CHROMIUM, os.X_OK):
        print(f"skipped: no {cdp.CHROMIUM}")
        return SKIP
    try:
        CASES[args.case](args)
    except Failure as e:
        print(f"FAILED: {e}")
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
