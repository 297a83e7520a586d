"""The browsers the web page is checked and measured in, and a static web
server for the page: what the web page's tests and benchmark share.

Three back ends, each a browser drawing WebGL 2 with no GPU:
  llvmpipe     headless Chromium on Mesa's llvmpipe through ANGLE's GL back
               end: the rasteriser the native capture uses (the main one)
  firefox      Firefox ESR on llvmpipe, under an Xvfb of its own (headless
               Firefox has no WebGL), driven over Marionette
  swiftshader  headless Chromium on its own software rasteriser
Chromium is driven over the DevTools protocol and loads every page with the
cache off, so a rebuilt .wasm is never served stale; Firefox's profile has
its caches off for the same reason. Every browser (and Xvfb) is started in a
process group of its own and ended with it.
"""
import functools
import http.server
import io
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket

BACKENDS = ("llvmpipe", "firefox", "swiftshader")

CHROMIUM_FLAGS = [
    "--headless=new", "--no-sandbox",
    "--autoplay-policy=no-user-gesture-required", "--no-first-run", "--no-default-browser-check",
    "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
]
# Without --ignore-gpu-blocklist Chromium refuses WebGL 2 on llvmpipe.
CHROMIUM_BACKEND_FLAGS = {
    "llvmpipe": ["--use-angle=gl-egl", "--ignore-gpu-blocklist"],
    "swiftshader": ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
}

# Firefox's preferences: Marionette on a port of our own, sound without a
# click, no caches, and none of the first-run pages and network services.
FIREFOX_PREFS = {
    "media.autoplay.default": 0,
    "media.autoplay.blocking_policy": 0,
    "browser.cache.disk.enable": False,
    "browser.cache.memory.enable": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "startup.homepage_welcome_url": "about:blank",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "extensions.update.enabled": False,
    "full-screen-api.allow-trusted-requests-only": False,
    "full-screen-api.warning.timeout": 0,
    "dom.disable_open_during_load": False,
    "webgl.force-enabled": True,
}
START_TIMEOUT_S = 60
SCRIPT_TIMEOUT_MS = 900000   # a still far into the show draws every frame before it


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _end_group(process, grace=10):
    """Ends a process started with a session of its own, and its children."""
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            pass
    try:
        os.killpg(process.pid, signal.SIGKILL)   # any child left behind
    except ProcessLookupError:
        pass
    process.wait()
    # Until the last child has gone, it may still write into the profile.
    deadline = time.monotonic() + grace
    while _group_pids(process.pid) and time.monotonic() < deadline:
        time.sleep(0.05)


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


class _Page:
    """What every back end offers on top of evaluate()."""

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

    def renderer(self):
        """The WebGL renderer string the page's context reports."""
        return self.evaluate(
            "(function () { var g = document.createElement('canvas').getContext('webgl2');"
            " if (!g) return null; var d = g.getExtension('WEBGL_debug_renderer_info');"
            " return g.getParameter(d ? d.UNMASKED_RENDERER_WEBGL : g.RENDERER); })()")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Browser(_Page):
    """One headless Chromium with one page, and what that page logged;
    `backend` is "llvmpipe" or "swiftshader", `extra_flags` more of
    Chromium's switches (the benchmark's full screen)."""

    def __init__(self, width=800, height=600, backend="llvmpipe", extra_flags=()):
        self.backend = backend
        self.profile = tempfile.mkdtemp(prefix="ostrel-chromium-")
        port = free_port()
        self.process = subprocess.Popen(
            ["chromium"] + CHROMIUM_FLAGS + CHROMIUM_BACKEND_FLAGS[backend] + list(extra_flags) + [
                "--remote-debugging-port=%d" % port, "--user-data-dir=" + self.profile,
                "--window-size=%d,%d" % (width, height), "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            self.ws = websocket.create_connection(self._page_socket(port), timeout=600, suppress_origin=True)
            self.next_id = 0
            self.events = []
            for domain in ("Page", "Runtime", "Log", "Network"):
                self.send(domain + ".enable")
            self.send("Network.setCacheDisabled", cacheDisabled=True)
        except BaseException:
            self._end()
            raise

    def _page_socket(self, port):
        deadline = time.monotonic() + START_TIMEOUT_S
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

    def version(self):
        return self.send("Browser.getVersion")["product"]

    def process_ids(self):
        """The browser's processes: its own and every child's."""
        return _group_pids(self.process.pid)

    def _end(self):
        _end_group(self.process)
        shutil.rmtree(self.profile, ignore_errors=True)

    def close(self):
        try:
            self.ws.close()
        finally:
            self._end()


def _group_pids(pgid):
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[2]) == pgid:   # the process group, after state and parent
                pids.append(int(entry))
    return pids


class Xvfb:
    """An X server of our own on the first free display number."""

    def __init__(self, width=1280, height=1024):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (width, height), "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()   # written once the server accepts clients
        if not number:
            _end_group(self.process)
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def close(self):
        _end_group(self.process)


class Firefox(_Page):
    """Firefox ESR with one page, under an Xvfb of its own, driven over
    Marionette: a few lines of JSON over TCP, each message its length, a
    colon and the JSON."""

    backend = "firefox"

    def __init__(self, width=800, height=600):
        self.xvfb = Xvfb()
        self.profile = tempfile.mkdtemp(prefix="ostrel-firefox-")
        self.process = None
        self.sock = None
        try:
            port = free_port()
            prefs = dict(FIREFOX_PREFS, **{"marionette.port": port})
            with open(os.path.join(self.profile, "user.js"), "w") as f:
                for name, value in prefs.items():
                    f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
            env = dict(os.environ, DISPLAY=self.xvfb.display, MOZ_CRASHREPORTER_DISABLE="1")
            env.pop("MOZ_HEADLESS", None)
            self.process = subprocess.Popen(
                ["firefox-esr", "--marionette", "--no-remote", "--new-instance", "--profile", self.profile,
                 "--width", str(width), "--height", str(height), "about:blank"],
                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
            self.sock = self._connect(port)
            self.buffer = b""
            self._read()   # Marionette's greeting
            self.next_id = 0
            self.command("WebDriver:NewSession", capabilities={"alwaysMatch": {"pageLoadStrategy": "normal"}})
            self.command("WebDriver:SetTimeouts", script=SCRIPT_TIMEOUT_MS, pageLoad=60000)
        except BaseException:
            self._end()
            raise

    def _connect(self, port):
        deadline = time.monotonic() + START_TIMEOUT_S
        while True:
            try:
                return socket.create_connection(("127.0.0.1", port), timeout=SCRIPT_TIMEOUT_MS / 1000 + 60)
            except OSError:
                if time.monotonic() > deadline or self.process.poll() is not None:
                    raise RuntimeError("firefox did not start Marionette")
                time.sleep(0.2)

    def _read(self):
        while b":" not in self.buffer:
            self._receive()
        length, rest = self.buffer.split(b":", 1)
        while len(rest) < int(length):
            self._receive()
            length, rest = self.buffer.split(b":", 1)
        self.buffer = rest[int(length):]
        return json.loads(rest[:int(length)])

    def _receive(self):
        data = self.sock.recv(1 << 20)
        if not data:
            raise RuntimeError("firefox closed Marionette's connection")
        self.buffer += data

    def command(self, name, **params):
        self.next_id += 1
        body = json.dumps([0, self.next_id, name, params]).encode()
        self.sock.sendall(b"%d:%s" % (len(body), body))
        while True:
            kind, reply_id, error, result = self._read()
            if kind == 1 and reply_id == self.next_id:
                break
        if error:
            raise RuntimeError("%s: %s" % (name, error.get("message", error)))
        return result

    def evaluate(self, expression, await_promise=False):
        """A returned promise is always waited for, as WebDriver does."""
        return self.command("WebDriver:ExecuteScript", script="return (%s);" % expression, args=[])["value"]

    def pump(self, seconds):
        time.sleep(seconds)

    def open(self, url):
        self.command("WebDriver:Navigate", url=url)

    def version(self):
        return "Firefox/" + self.evaluate("navigator.userAgent").rsplit("Firefox/", 1)[-1]

    def process_ids(self):
        return _group_pids(self.process.pid)

    def _end(self):
        if self.sock is not None:
            try:
                self.command("Marionette:Quit", flags=["eForceQuit"])
            except (OSError, RuntimeError, ValueError):
                pass
            self.sock.close()
        if self.process is not None:
            _end_group(self.process)
        self.xvfb.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def close(self):
        self._end()


def open_backend(backend, width=800, height=600):
    """A browser drawing on the named back end (one of BACKENDS)."""
    if backend == "firefox":
        return Firefox(width, height)
    return Browser(width, height, backend)


def scene_middles(browser, site):
    """(name, ms) of one moment inside every scene, from the show's table as
    the page reports it: the middle of each scene's window."""
    return [(name, (start + end) // 2) for name, start, end in scene_windows(browser, site)]


def scene_windows(browser, site):
    """(name, start ms, end ms) of every scene, from the show's table as the
    page reports it."""
    browser.open(site.url + "index.html?still=0&size=1x1")
    if not browser.wait_for("document.title === 'done'", 120):
        raise RuntimeError("the page did not start")
    return [(s["name"], int(s["start"]), int(s["end"])) for s in browser.evaluate("ostrel.scenes()")]
