"""Headless Chromium driven over the DevTools protocol, and a static web
server for the page: what the web page's tests and benchmark share.

Chromium draws WebGL 2 with SwiftShader (no GPU needed) and may play sound
without a click. Every page is loaded with the cache off, so a rebuilt
.wasm is never served stale.
"""
import functools
import http.server
import io
import json
import os
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket

CHROMIUM_FLAGS = [
    "--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--autoplay-policy=no-user-gesture-required", "--no-first-run", "--no-default-browser-check",
    "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    hidden = frozenset()   # names answered with 404, as if missing from the site
    replaced = {}          # names answered with these bytes instead of the file

    def log_message(self, *args):
        pass

    def send_head(self):
        name = os.path.basename(self.path.split("?")[0])
        if name in self.hidden:
            self.send_error(404)
            return None
        if name in self.replaced:
            body = self.replaced[name]
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(name))
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            return io.BytesIO(body)
        return super().send_head()


class Site:
    """Serves a folder on 127.0.0.1; names in `hidden` answer 404, names in
    `replaced` answer with the bytes given."""

    def __init__(self, folder, hidden=(), replaced=None):
        handler = type("Handler", (_QuietHandler,), {"hidden": frozenset(hidden), "replaced": dict(replaced or {})})
        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(handler, directory=folder))
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Browser:
    """One headless Chromium with one page, and what that page logged."""

    def __init__(self, width=800, height=600):
        self.profile = tempfile.mkdtemp(prefix="ostrel-chromium-")
        port = free_port()
        self.process = subprocess.Popen(
            ["chromium"] + CHROMIUM_FLAGS + [
                "--remote-debugging-port=%d" % port, "--user-data-dir=" + self.profile,
                "--window-size=%d,%d" % (width, height), "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.ws = websocket.create_connection(self._page_socket(port), timeout=600, suppress_origin=True)
        self.next_id = 0
        self.events = []
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.send(domain + ".enable")
        self.send("Network.setCacheDisabled", cacheDisabled=True)

    def _page_socket(self, port):
        deadline = time.monotonic() + 60
        while True:
            try:
                with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port) as r:
                    pages = [t for t in json.load(r) if t["type"] == "page"]
                if pages:
                    return pages[0]["webSocketDebuggerUrl"]
            except OSError:
                pass
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise RuntimeError("chromium did not start its DevTools server")
            time.sleep(0.2)

    def send(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == my_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def evaluate(self, expression, await_promise=False):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise RuntimeError("%s threw: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def animation_frames(self, count):
        """Returns once the page has been given `count` animation frames:
        a show still running draws on each, so a check that nothing has
        changed after them waits for the page, not for a stretch of time."""
        return self.evaluate("new Promise(function (done) { var left = %d;"
                             " function step() { if (--left <= 0) done(true); else requestAnimationFrame(step); }"
                             " requestAnimationFrame(step); })" % count, await_promise=True)

    def pump(self, seconds):
        """Lets the page run, collecting its events."""
        self.ws.settimeout(0.05)
        end = time.monotonic() + seconds
        try:
            while time.monotonic() < end:
                try:
                    message = json.loads(self.ws.recv())
                except websocket.WebSocketTimeoutException:
                    continue
                if "method" in message:
                    self.events.append(message)
        finally:
            self.ws.settimeout(600)

    def wait_for(self, expression, timeout):
        """Polls a JavaScript expression until it is true; False on timeout."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                if self.evaluate(expression):
                    return True
            except RuntimeError:
                pass   # the page is still loading

            self.pump(0.1)
        return False

    def open(self, url):
        """Loads a page; returns once its own document is in place."""
        self.events = []
        self.send("Page.navigate", url=url)
        if not self.wait_for("location.href === %s && document.readyState !== 'loading'" % json.dumps(url), 60):
            raise RuntimeError("the page %s did not load" % url)

    def console(self):
        """(level, text) of every console message and uncaught exception so far."""
        lines = []
        for e in self.events:
            p = e.get("params", {})
            if e["method"] == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", []))
                lines.append((p["type"], text))
            elif e["method"] == "Runtime.exceptionThrown":
                d = p["exceptionDetails"]
                lines.append(("error", d.get("exception", {}).get("description", d.get("text", ""))))
            elif e["method"] == "Log.entryAdded":
                lines.append((p["entry"]["level"], p["entry"]["text"] + " " + p["entry"].get("url", "")))
        return lines

    def click(self, x, y, button="left"):
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button, clickCount=1)

    def key(self, name, code):
        for kind in ("keyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent", type=kind, key=name, code=name,
                      windowsVirtualKeyCode=code, nativeVirtualKeyCode=code)

    def close(self):
        try:
            self.ws.close()
        finally:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            shutil.rmtree(self.profile, ignore_errors=True)


def scene_middles(browser, site):
    """(name, ms) of one moment inside every scene, from the show's table as
    the page reports it: the middle of each scene's window."""
    browser.open(site.url + "index.html?still=0&size=1x1")
    if not browser.wait_for("document.title === 'done'", 120):
        raise RuntimeError("the page did not start")
    return [(s["name"], int((s["start"] + s["end"]) // 2)) for s in browser.evaluate("ostrel.scenes()")]
