#!/usr/bin/env python3
"""What a viewer of the web page meets, in headless Chromium.

  viewer_test.py SITE

SITE is the built page (build-web/). Checks, each reported:
  - the music is decoded before the card offers the click, and the music
    heard is within one frame of the show's clock at the start and after
    half a minute, and again when the sound has stood still and come back;
  - on a slow link the card says how much of the site has arrived, and a
    server that gives ostrel.wasm no wasm MIME type costs no console error;
  - opened from the disk, index.html says what to do, and the one-file page
    plays, its music in step;
  - still-mode parameters that cannot be get a message on the card; a size
    too big gets the largest drawing buffer the browser gives, and a note;
  - pictures and music that are missing or cannot be decoded are told to
    the viewer on the card, and the show's own messages over the picture;
  - tools/web.sh --help names every file of the site (copying what it names
    gives a page that plays), and a busy port gets a message, no traceback;
    the set-up's apt-get waits for another apt's lock.
Exit status 1 if any check fails.
"""
import fcntl
import functools
import http.server
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, finish  # noqa: E402
from browser import Browser, Site  # noqa: E402

PROJECT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FRAME_MS = 1000 / 60           # the music must stay within one frame of the clock
LATER_SHOW_MS = 30000          # the second measure of the music against the clock
STILL_SOUND_MS = 2000          # how far the show goes on with the sound standing still
SLOW_LINK_BYTES_PER_S = 48 * 1024   # each connection of the slow server

def errors(browser):
    return [text for level, text in browser.console() if level == "error"]


def card_text(browser):
    return browser.evaluate("document.getElementById('card').hidden ? null"
                            " : document.getElementById('card-text').textContent")


def notes(browser):
    return browser.evaluate("ostrel.state.notes.join(' | ')")


def wait_ready(browser):
    return browser.wait_for("['ready', 'failed'].includes(ostrel.state.phase)", 180) and \
        browser.evaluate("ostrel.state.phase") == "ready"


def music_in_step(browser, where):
    """Starts the show from its ready card; the music heard against the
    show's clock at the first frames and once the show has played a while."""
    check(browser.evaluate("ostrel.state.musicReady"), where + ": the music is decoded before the card offers the click")
    browser.click(400, 300)
    if not check(browser.wait_for("ostrel.state.startLagMs !== null", 60), where + ": the music is heard"):
        return
    lag = browser.evaluate("ostrel.state.startLagMs")
    check(abs(lag) < FRAME_MS, where + ": at the start the music is %.1f ms from the clock (within a frame)" % lag)
    if browser.wait_for("Module._web_show_ms() > %d" % LATER_SHOW_MS, LATER_SHOW_MS / 1000 * 4):
        lag = browser.evaluate("ostrel.musicLagMs()")
        check(lag is not None and abs(lag) < FRAME_MS,
              where + ": after %d s the music is %s ms from the clock (within a frame)" % (LATER_SHOW_MS // 1000, lag))
    else:
        check(False, where + ": the show plays on to %d s" % (LATER_SHOW_MS // 1000))
    check(not errors(browser), where + ": no console error %s" % errors(browser))


def sound_stands_still(browser):
    """The audio output stops (here: suspended) and comes back: the show
    goes on meanwhile, and the music then starts again at the clock's place."""
    stopped_at = browser.evaluate("ostrel.state.music.context.suspend().then(function () {"
                                  " return Module._web_show_ms(); })", await_promise=True)
    check(browser.wait_for("Module._web_show_ms() > %d" % (stopped_at + STILL_SOUND_MS), 60),
          "the show goes on while the sound stands still")
    browser.evaluate("ostrel.state.music.context.resume()", await_promise=True)
    if check(browser.wait_for("ostrel.musicLagMs() !== null", 60), "the clock follows the sound once it is back"):
        lag = browser.evaluate("ostrel.musicLagMs()")
        check(abs(lag) < FRAME_MS, "the sound back: the music is %.1f ms from the clock (within a frame)" % lag)


def music_with_the_clock(browser, site):
    browser.open(site.url + "index.html")
    if check(wait_ready(browser), "the card offers the click"):
        music_in_step(browser, "served")
        sound_stands_still(browser)


class SlowHandler(http.server.SimpleHTTPRequestHandler):
    """A slow link, and a server that knows no wasm MIME type."""
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/octet-stream"})

    def log_message(self, *args):
        pass

    def copyfile(self, source, outputfile):
        while True:
            chunk = source.read(4096)
            if not chunk:
                break
            outputfile.write(chunk)
            time.sleep(len(chunk) / SLOW_LINK_BYTES_PER_S)


def slow_link(browser, folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(SlowHandler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        browser.open("http://127.0.0.1:%d/index.html" % server.server_address[1])
        seen = []
        deadline = time.monotonic() + 300
        while time.monotonic() < deadline and browser.evaluate("ostrel.state.phase") == "loading":
            text = card_text(browser)
            if text and (not seen or seen[-1] != text):
                seen.append(text)
            browser.pump(0.1)
        amounts = [m.groups() for m in (re.match(r"loading\u2026 ([\d.]+) MB of ([\d.]+) MB$", t) for t in seen) if m]
        arrived = [float(a) for a, _ in amounts]
        totals = {t for _, t in amounts}
        check(len(arrived) >= 3 and arrived == sorted(arrived) and len(totals) == 1,
              "a slow link: the card counts what has arrived (%s)" % seen[:6])
        check(wait_ready(browser), "a slow link: the card offers the click once everything has arrived")
        check(browser.evaluate("ostrel.state.musicReady"), "a slow link: the music is decoded before the click")
        check(not errors(browser), "a server with no wasm MIME type: no console error %s" % errors(browser))
    finally:
        server.shutdown()
        server.server_close()


def from_the_disk(browser, folder):
    browser.open("file://" + os.path.abspath(folder) + "/index.html")
    check(browser.wait_for("ostrel.state.phase === 'failed'", 60) and
          "ostrel-one-file.html" in card_text(browser) and "http.server" in card_text(browser),
          "index.html from the disk says what to do: %s" % card_text(browser))
    check(not errors(browser), "index.html from the disk: no console error %s" % errors(browser))
    browser.open("file://" + os.path.abspath(folder) + "/ostrel-one-file.html")
    if check(wait_ready(browser), "the one-file page from the disk offers the click"):
        music_in_step(browser, "the one-file page")


# (query, what the card says, or None where the still is drawn)
STILL_PARAMETERS = [
    ("still=abc", "is not a time of the show"),
    ("still=-5", "is not a time of the show"),
    ("still=1.5", "is not a time of the show"),
    ("still=999999", "past the show\u2019s end"),
    ("still=225001", "past the show\u2019s end"),
    ("still=0&size=0x0", "is not a picture size"),
    ("still=0&size=640x", "is not a picture size"),
    ("still=0&size=1x1", None),
    ("still=40&size=4x3", None),
]


def still_parameters(browser, site):
    for query, says in STILL_PARAMETERS:
        browser.open(site.url + "index.html?" + query)
        browser.wait_for("document.title !== 'ostrel'", 600)
        title = browser.evaluate("document.title")
        if says is None:
            check(title == "done", "?%s draws its still (%s)" % (query, title))
        else:
            text = card_text(browser) or ""
            check(title == "failed" and says in text, "?%s is refused: %s" % (query, text))
        check(not errors(browser), "?%s: no console error %s" % (query, errors(browser)))


# (the next still asked in the same page, what its refusal says, or None
# where it is drawn); the page first draws its still at 1000 ms, a frame of
# the 60-fps clock
STILLS_IN_ONE_PAGE = [
    (500, "the show only goes forward"),
    (1040, None),   # between the frames at 1033 and 1050 ms
    (2000, "a moment between two frames"),
]


def stills_in_one_page(browser, site):
    """The same moment gives the same picture whatever else the page drew
    first: after a moment between two frames, whose extra frame moved the
    tunnels and the puzzle on, and before the last still, it draws none."""
    browser.open(site.url + "index.html?still=1000&size=4x3")
    browser.wait_for("document.title !== 'ostrel'", 600)
    check(browser.evaluate("document.title") == "done", "?still=1000 draws its still")
    for ms, says in STILLS_IN_ONE_PAGE:
        try:
            drawn, said = browser.evaluate("ostrel.stillTo(%d)" % ms, await_promise=True), None
        except RuntimeError as e:   # the page's words, without the stack
            drawn, said = False, str(e).split("Error: ", 1)[-1].split("'", 1)[0]
        if says is None:
            check(drawn, "a still at %d ms after one at 1000 ms is drawn (%s)" % (ms, said))
        else:
            check(said is not None and says in said, "a still at %d ms is refused: %s" % (ms, said))


def huge_still(site):
    """Far more than any browser draws: the largest it gives, and a note. In
    a browser of its own, which is closed after: a page that follows one
    with a drawing buffer this large can take minutes to load."""
    browser = Browser()
    try:
        browser.open(site.url + "index.html?still=1000&size=100000x100000")
        drawn = browser.wait_for("document.title !== 'ostrel'", 600) and browser.evaluate("document.title") == "done"
        size = browser.evaluate("(function () { var gl = Module.ctx;"
                                " return [canvas.width, canvas.height, gl.drawingBufferWidth, gl.drawingBufferHeight]; })()")
        check(drawn and size[:2] == size[2:] and 0 < size[0] < 100000,
              "?size=100000x100000 draws at the largest drawing buffer the browser gives, %dx%d" % tuple(size[:2]))
        check("%dx%d" % tuple(size[:2]) in notes(browser), "?size=100000x100000: the note says so: %s" % notes(browser))
    finally:
        browser.close()


# (what is wrong, the site's changes, what the card's note names, the show's message over the picture)
LOST_FILES = [
    ("a missing picture", dict(hidden=["tentacle.png"]), "tentacle.png", "could not load image tentacle..."),
    ("an undecodable picture", dict(replaced={"cubes.png": b"\x89PNG not really"}), None, "could not load image cubes..."),
    ("missing music", dict(hidden=["0409.ogg"]), "0409.ogg", None),
    ("undecodable music", dict(replaced={"0409.ogg": b"OggS but not really" * 50}), "0409.ogg", None),
]


def lost_files(browser, folder):
    for what, changes, card_names, message in LOST_FILES:
        site = Site(folder, **changes)
        try:
            browser.open(site.url + "index.html")
            if not check(wait_ready(browser), what + ": the card offers the click"):
                continue
            before = notes(browser)
            if card_names:
                check(card_names in before and "plays without" in before, what + ": the card tells the viewer: " + before)
            else:
                check(before == "", what + ": the card has no note (the file arrived): " + before)
            browser.click(400, 300)
            browser.wait_for("ostrel.state.frames > 3", 60)
            shown = browser.evaluate("document.getElementById('notes').hidden ? '' : document.getElementById('notes').textContent")
            if message:
                check(message in shown, what + ": the show's message is over the picture: " + shown)
            check(browser.evaluate("ostrel.state.phase") == "playing", what + ": the show plays on")
        finally:
            site.close()


def help_names_the_site(folder):
    text = subprocess.run(["bash", os.path.join(PROJECT, "tools/web.sh"), "--help"],
                          capture_output=True, text=True, check=True).stdout
    listed = next((line.split() for line in text.splitlines() if "index.html" in line and "page.js" in line), [])
    site_files = sorted(name for name in os.listdir(folder)
                        if os.path.isfile(os.path.join(folder, name)) and not name.startswith(".")
                        and name != "ostrel-one-file.html")
    named = [name for name in site_files if any(re.fullmatch(re.escape(p).replace(r"\*", ".*"), name) for p in listed)]
    check(named == site_files, "web.sh --help names every file of the site: %s (unnamed: %s)"
          % (" ".join(listed), sorted(set(site_files) - set(named))))
    return named


def copied_as_told(browser, folder, named):
    with tempfile.TemporaryDirectory() as copy:
        for name in named:
            shutil.copy(os.path.join(folder, name), copy)
        site = Site(copy)
        try:
            browser.open(site.url + "index.html")
            check(wait_ready(browser), "the files web.sh --help names, copied, give a page that offers the click")
        finally:
            site.close()


def wasm_werror(folder):
    """The warnings setting the site's wasm build has, kept for web.sh's run
    here so that the next build does not start over."""
    try:
        with open(os.path.join(folder, "cache", "wasm", "CMakeCache.txt")) as cache:
            return "ON" if "OSTREL_WERROR:BOOL=ON" in cache.read() else "OFF"
    except OSError:
        return "OFF"


def busy_port(folder):
    with socket.socket() as taken:
        taken.bind(("127.0.0.1", 0))
        taken.listen()
        port = taken.getsockname()[1]
        run = subprocess.run(["bash", os.path.join(PROJECT, "tools/web.sh")], capture_output=True, text=True,
                             env=dict(os.environ, OSTREL_WEB_PORT=str(port), OSTREL_WEB_WERROR=wasm_werror(folder)),
                             timeout=1800)
    said = run.stderr.strip().splitlines()[-1:] or [""]
    check(run.returncode != 0 and "port %d" % port in said[0] and "Traceback" not in run.stderr
          and "serving" not in run.stdout,
          "web.sh on a busy port says so and stops: %s" % said[0])


# (the lock, where it lives in the private apt folder, the apt-get command that takes it)
APT_LOCKS = [
    ("the package lists' lock", "lists/lock", ["update", "-qq"]),
    ("the dpkg lock", "dpkg/lock-frontend", ["check", "-qq"]),
]


def set_up_waits_for_apt():
    """tools/apt-get-waiting.sh, which the set-up's apt-get goes through,
    waits while another apt holds a lock it needs (in a private apt folder,
    so no other apt on the machine is held up)."""
    for what, lock_path, command in APT_LOCKS:
        with tempfile.TemporaryDirectory() as root:
            for folder in ("lists/partial", "cache/archives/partial", "dpkg/updates"):
                os.makedirs(os.path.join(root, folder))
            open(os.path.join(root, "sources.list"), "w").close()
            shutil.copy("/var/lib/dpkg/status", os.path.join(root, "dpkg"))
            private = {"Dir::Etc::SourceList": "sources.list", "Dir::Etc::SourceParts": None, "Dir::State::Lists": "lists",
                       "Dir::Cache": "cache", "Dir::State::status": "dpkg/status"}
            options = [a for key, path in private.items()
                       for a in ("-o", "%s=%s" % (key, os.path.join(root, path) if path else "/dev/null"))]
            lock = open(os.path.join(root, lock_path), "w")
            fcntl.lockf(lock, fcntl.LOCK_EX)   # as apt takes it
            apt = subprocess.Popen(["bash", os.path.join(PROJECT, "tools/apt-get-waiting.sh")] + options + command,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            said = apt.stderr.readline()
            waiting = apt.poll() is None
            lock.close()
            status = apt.wait(600)
            check(waiting and "waiting for another package manager" in said and status == 0,
                  "apt-get in the set-up waits for %s held by another, says so and goes on: %s (status %d)"
                  % (what, said.strip(), status))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    site = Site(folder)
    browser = Browser()
    try:
        music_with_the_clock(browser, site)
        slow_link(browser, folder)
        from_the_disk(browser, folder)
        still_parameters(browser, site)
        stills_in_one_page(browser, site)
        huge_still(site)
        lost_files(browser, folder)
        copied_as_told(browser, folder, help_names_the_site(folder))
    finally:
        browser.close()
        site.close()
    busy_port(folder)
    set_up_waits_for_apt()
    finish()


if __name__ == "__main__":
    main()
