"""A small DevTools-protocol client for the browser tests: Debian's chromium, headless, started
and ended by the test; the site served from a folder on 127.0.0.1 by a server in this process;
real input events (Input.dispatchMouseEvent, Input.dispatchKeyEvent); every wait polls for the
state it needs, never a fixed time. Runs under /usr/bin/python3 (python3-websocket)."""
import base64
import functools
import http.server
import itertools
import json
import os
import shutil
import socketserver
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket

CHROMIUM = "/usr/bin/chromium"
# Generous: the sanitizer suite runs beside this on two busy cores.
DEFAULT_TIMEOUT = 60.0


class Failure(AssertionError):
    pass


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript", ".json": "application/json",
                             ".woff": "font/woff", ".script": "text/plain"})

    def log_message(self, *args):
        pass

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


class Site:
    """The site folder served on 127.0.0.1, on a free port, until close()."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=str(folder))
        socketserver.TCPServer.allow_reuse_address = True
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def wait_until(what, check, timeout=DEFAULT_TIMEOUT, every=0.02):
    """Polls check() until it returns something true; that value. Fails naming `what`."""
    end = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(every)


class Browser:
    """Headless chromium with one DevTools connection; tabs are Tab objects on it."""

    def __init__(self, width=1400, height=1000, downloads=None):
        self.profile = tempfile.mkdtemp(prefix="tarvik-chromium-")
        self.downloads = downloads
        args = [CHROMIUM, "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-extensions", "--disable-default-apps", "--mute-audio",
                f"--window-size={width},{height}", f"--user-data-dir={self.profile}",
                "--remote-debugging-port=0", "about:blank"]
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        port_file = os.path.join(self.profile, "DevToolsActivePort")

        def port():
            if self.process.poll() is not None:
                raise Failure("chromium ended at start: " + self.process.stderr.read().decode(errors="replace")[-2000:])
            try:
                with open(port_file) as f:
                    lines = f.read().split("\n")
                return lines[0] if len(lines) >= 2 and lines[1] else None
            except FileNotFoundError:
                return None

        self.port = wait_until("chromium's DevTools port", port)
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/version", timeout=30) as r:
            ws_url = json.load(r)["webSocketDebuggerUrl"]
        self.ws = websocket.create_connection(ws_url, timeout=DEFAULT_TIMEOUT, suppress_origin=True)
        self.ids = itertools.count(1)
        self.events = []  # (session, method, params) not yet looked at
        self.lock = threading.Lock()
        if downloads:
            self.call("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(downloads),
                                                      "eventsEnabled": True})

    def call(self, method, params=None, session=None, timeout=DEFAULT_TIMEOUT):
        message_id = next(self.ids)
        message = {"id": message_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.ws.send(json.dumps(message))
        end = time.monotonic() + timeout
        while True:
            self.ws.settimeout(max(0.05, end - time.monotonic()))
            try:
                reply = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                raise Failure(f"no answer to {method}") from None
            if reply.get("id") == message_id:
                if "error" in reply:
                    raise Failure(f"{method}: {reply['error']}")
                return reply.get("result", {})
            if "method" in reply:
                self.events.append((reply.get("sessionId"), reply["method"], reply.get("params", {})))

    def pump(self):
        """Reads the events that have come."""
        while True:
            self.ws.settimeout(0.001)
            try:
                reply = json.loads(self.ws.recv())
            except (websocket.WebSocketTimeoutException, BlockingIOError):
                return
            if "method" in reply:
                self.events.append((reply.get("sessionId"), reply["method"], reply.get("params", {})))

    def take_events(self, method, session=None):
        self.pump()
        got = [e for e in self.events if e[1] == method and (session is None or e[0] == session)]
        self.events = [e for e in self.events if e not in got]
        return [e[2] for e in got]

    def tab(self, url, before_load=None, new_window=False):
        target = self.call("Target.createTarget", {"url": "about:blank", "newWindow": new_window})["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        t = Tab(self, target, session)
        t.call("Page.enable")
        t.call("Runtime.enable")
        if before_load:
            t.call("Page.addScriptToEvaluateOnNewDocument", {"source": before_load})
        t.goto(url)
        return t

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass
        self.process.terminate()
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


SCENES = {"title": (1009, 727), "play": (1280, 768), "paused": (1280, 768), "gameover": (1031, 726)}


class Tab:
    def __init__(self, browser, target, session):
        self.browser = browser
        self.target = target
        self.session = session

    def call(self, method, params=None, timeout=DEFAULT_TIMEOUT):
        return self.browser.call(method, params, session=self.session, timeout=timeout)

    def goto(self, url):
        self.call("Page.navigate", {"url": url})

    def reload(self):
        self.call("Page.reload", {"ignoreCache": True})

    def close(self):
        self.browser.call("Target.closeTarget", {"targetId": self.target})

    def evaluate(self, expression):
        r = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True, "awaitPromise": True})
        if "exceptionDetails" in r:
            raise Failure(f"{expression}: {r['exceptionDetails'].get('text')} "
                          f"{r['exceptionDetails'].get('exception', {}).get('description', '')}")
        return r["result"].get("value")

    # ---- the page's state
    def page_state(self):
        return self.evaluate("document.body ? document.body.dataset.state : ''")

    def wait_state(self, *states, timeout=DEFAULT_TIMEOUT):
        return wait_until(f"the page in state {' or '.join(states)} (it is {self.page_state()!r}; "
                          f"notices: {self.notices()!r})",
                          lambda: self.page_state() in states and self.page_state(), timeout=timeout)

    def state(self):
        """The game's state as the headless driver's dump prints it."""
        text = self.evaluate("window.tarvik ? window.tarvik.state() : ''")
        return json.loads(text) if text else None

    def wait_game(self, what, check, timeout=DEFAULT_TIMEOUT):
        """Waits until check(state) holds; that state."""
        def look():
            s = self.state()
            return s if s and check(s) else None
        return wait_until(what, look, timeout=timeout)

    def notices(self):
        return self.evaluate("Array.from(document.querySelectorAll('#notices p')).map(p => p.textContent)")

    def box(self, selector):
        return self.evaluate(f"(() => {{ const r = document.querySelector({json.dumps(selector)})"
                             f".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; }})()")

    # ---- real input
    def scene_point(self, x, y, scene="play"):
        """The page point at the middle of field pixel x, y of the scene shown."""
        left, top, width, height = self.box("#scene")
        w, h = SCENES[scene]
        return left + (x + 0.5) * width / w, top + (y + 0.5) * height / h

    def mouse(self, kind, x, y, button="none", buttons=0, clicks=1):
        self.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": button, "buttons": buttons,
                                               "clickCount": clicks})

    def move(self, x, y, buttons=0):
        self.mouse("mouseMoved", x, y, "none", buttons, 0)

    def press(self, x, y, button="left", clicks=1):
        mask = {"left": 1, "right": 2, "middle": 4}[button]
        self.mouse("mouseMoved", x, y, "none", 0, 0)
        self.mouse("mousePressed", x, y, button, mask, clicks)

    def release(self, x, y, button="left", clicks=1):
        self.mouse("mouseReleased", x, y, button, 0, clicks)

    def click(self, x, y, button="left", clicks=1):
        self.press(x, y, button, clicks)
        self.release(x, y, button, clicks)

    def click_scene(self, x, y, scene="play", button="left"):
        self.click(*self.scene_point(x, y, scene), button=button)

    def click_element(self, selector):
        left, top, width, height = self.box(selector)
        if width <= 0 or height <= 0:
            raise Failure(f"{selector} is not shown")
        self.click(left + width / 2, top + height / 2)

    def drop_file(self, x, y, path):
        """Drags a file from outside the browser and drops it at page point x, y."""
        data = {"items": [], "files": [os.path.abspath(path)], "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            self.call("Input.dispatchDragEvent", {"type": kind, "x": x, "y": y, "data": data})

    KEYS = {"Enter": ("Enter", 13, "\r"), " ": ("Space", 32, " "), "Escape": ("Escape", 27, ""),
            "p": ("KeyP", 80, "p"), "m": ("KeyM", 77, "m"), "a": ("KeyA", 65, "a"), "d": ("KeyD", 68, "d"),
            "ArrowLeft": ("ArrowLeft", 37, ""), "ArrowRight": ("ArrowRight", 39, ""), "ArrowUp": ("ArrowUp", 38, "")}

    def key_down(self, key, repeat=False):
        """The key goes down (or, with repeat, the keyboard repeats it while it is held)."""
        code, vk, text = self.KEYS[key]
        down = {"type": "keyDown", "key": key, "code": code, "windowsVirtualKeyCode": vk, "autoRepeat": repeat}
        if text:
            down["text"] = text
        self.call("Input.dispatchKeyEvent", down)

    def key_up(self, key):
        code, vk, _ = self.KEYS[key]
        self.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code, "windowsVirtualKeyCode": vk})

    def key(self, key):
        self.key_down(key)
        self.key_up(key)

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
