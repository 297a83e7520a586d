#!/usr/bin/env python3
"""The web page in three browsers (tests/web/browser.py): Chromium on Mesa's
llvmpipe, Firefox ESR on llvmpipe under an Xvfb of its own, Chromium on
SwiftShader.

  page_test.py SITE CAPTURE SHOW_DIR [--backends llvmpipe,firefox,swiftshader]

SITE is the built page (build-web/), CAPTURE the native ostrel-capture and
SHOW_DIR the show's images and music it reads. Checks, each reported:
  - in every back end, three frames inside every scene, drawn by the page's
    still mode at 640x480, against ostrel-capture's frames at the same
    times: RGB RMSE (0-255) within the back end's bound, and every pixel
    opaque; the back ends run side by side;
and in Chromium on llvmpipe:
  - the show started from its card plays with its music and no console or
    GL error, and Escape or the menu's "Exit" end it: frames and music stop
    and the page says so; the outro's time-out ends it, its exit caught;
  - a missing image gives its message on the console and the show goes on;
    missing or undecodable music leaves the show silent with no error.
Exit status 1 if any check fails.
"""
import argparse
import base64
import os
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, finish, print_lock  # noqa: E402
from browser import BACKENDS, Browser, Site, open_backend, scene_windows  # noqa: E402

WIDTH, HEIGHT = 640, 480
SHOW_END_FRAME_MS = 225017   # the first frame past 225 s on the 60-fps clock
MOMENTS = (0.2, 0.5, 0.8)    # where in each scene's window its frames are taken
STILL_FPS = 60               # the page's still mode, as the capture's default

# Largest RGB RMSE (0-255) a frame may differ from the capture's, per back
# end and scene. On llvmpipe, the native capture's rasteriser, the page
# draws what the capture draws: measured 0.00-0.25 (Chromium) and
# 0.00-0.17 (Firefox), held to 1 everywhere.
LLVMPIPE_BOUND = 1.0
RMSE_BOUND = {
    "llvmpipe": {},
    "firefox": {
        # Firefox offers no EXT_clip_control, so the layer turns its pictures
        # upside down by the matrix alone, and Mesa then settles a pixel
        # centre lying exactly on a horizontal edge the other way from a
        # window. The lattice's cubes stand square to the screen until the
        # camera turns: measured 1.15 at 90.6 s (one row along a cube edge),
        # 0.005 once it turns.
        "cube lattice": 1.7,
    },
    # SwiftShader is another rasteriser: it picks other texture levels on
    # slanted panels, settles cube outlines and tile edges its own way, and
    # drops tunnel A's panel lines seen edge-on and the haze between them
    # (docs/gl-layer.md shows it). Bounds about 1.5 times the largest of
    # the three frames measured here: intro 0.32, tunnel A 32.8, spinning
    # cube 5.1, cube lattice 3.9, sliding puzzle 0.65, tunnel B 0.70, blobs
    # 1.24, outro 0.44.
    "swiftshader": {"intro": 1.0, "tunnel A": 50.0, "spinning cube": 7.5, "cube lattice": 6.0,
                    "sliding puzzle": 1.0, "tunnel B": 1.1, "blobs": 2.0, "outro": 1.0},
}

# Every wait is for a state of the page; a limit (seconds) only tells a hang
# from a slow machine:
FIRST_STILL_LIMIT = 900   # compiling the WebAssembly and drawing the first still, in software
READY_LIMIT = 120         # the page loaded and its files fetched: seconds here
PAGE_LIMIT = 60           # a click, a key or the menu handled: under a second here

def rgba_of_png(data):
    """The RGBA bytes of a PNG, decoded by ffmpeg."""
    result = subprocess.run(
        ["ffmpeg", "-v", "error", "-i", "-", "-f", "rawvideo", "-pix_fmt", "rgba", "-"],
        input=data, capture_output=True, check=True)
    return result.stdout


def rgb_rmse(a, b):
    total = 0
    for c in range(3):
        total += sum((x - y) * (x - y) for x, y in zip(a[c::4], b[c::4]))
    return (total / (len(a) // 4 * 3)) ** 0.5


def grid_time(ms):
    """The time of the first frame at or after ms on the still mode's 60-fps
    clock. The page draws its stills one after another on one clock; a
    moment between two frames is one more frame, whose idle call moves the
    tunnels and the puzzle on, so the page draws no still after it."""
    frame = -(-ms * STILL_FPS // 1000)
    return frame * 1000 // STILL_FPS


def moments(windows):
    """(scene, ms) of the frames compared: MOMENTS of each scene's window."""
    return [(name, grid_time(int(start + (end - start) * f))) for name, start, end in windows for f in MOMENTS]


def capture_frames(capture, show_dir, times):
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([capture, "-q", "-C", show_dir, "--size", "%dx%d" % (WIDTH, HEIGHT), "--dir", out]
                       + [a for t in times for a in ("--frame", "%.3f" % (t / 1000))], check=True,
                       stdout=subprocess.DEVNULL)
        return {t: rgba_of_png(open(os.path.join(out, "at-%06dms.png" % t), "rb").read()) for t in times}


def page_frames_against_capture(backend, site, native, frames):
    """One pass of the still mode through the show in one back end; every
    line it reports is prefixed with the back end's name."""
    bounds = RMSE_BOUND[backend]
    lines = []
    try:
        with open_backend(backend) as browser:
            lines.append("%s: %s, WebGL on %s" % (backend, browser.version(), browser.renderer()))
            browser.open(site.url + "index.html?still=%d&size=%dx%d" % (frames[0][1], WIDTH, HEIGHT))
            first = True
            for name, t in frames:
                if first:
                    drawn = (browser.wait_for("document.title !== 'ostrel'", FIRST_STILL_LIMIT)
                             and browser.evaluate("document.title") == "done")
                    first = False
                else:
                    drawn = browser.evaluate("ostrel.stillTo(%d)" % t, await_promise=True)
                if not check(drawn, "%s: the page drew its still at %d ms (%s)" % (backend, t, name)):
                    return
                url = browser.evaluate("document.getElementById('canvas').toDataURL('image/png')")
                page = rgba_of_png(base64.b64decode(url.split(",", 1)[1]))
                if not check(len(page) == len(native[t]) == WIDTH * HEIGHT * 4,
                             "%s: %s: both frames are %dx%d" % (backend, name, WIDTH, HEIGHT)):
                    continue
                rmse = rgb_rmse(page, native[t])
                bound = bounds.get(name, LLVMPIPE_BOUND)
                lines.append("%s: %-16s %7d ms  RGB RMSE %6.3f" % (backend, name, t, rmse))
                check(rmse <= bound, "%s: %s at %d ms: RGB RMSE %.3f within %.1f" % (backend, name, t, rmse, bound))
                check(all(a == 255 for a in page[3::4]),
                      "%s: %s at %d ms: every pixel of the still is opaque" % (backend, name, t))
            check(browser.evaluate("Module._web_gl_error()") == 0, "%s: no GL error after the stills" % backend)
            # On past the end: the first frame after 225 s is the outro's time-out.
            drawn = browser.evaluate("ostrel.stillTo(%d)" % SHOW_END_FRAME_MS, await_promise=True)
            check(not drawn and browser.evaluate("document.title") == "ended",
                  "%s: the outro's time-out ends the show on the page, its exit caught" % backend)
            if isinstance(browser, Browser):   # Marionette reports no console
                errors = [text for level, text in browser.console() if level == "error"]
                check(not errors, "%s: no console error in still mode %s" % (backend, errors))
    except Exception as e:   # a browser that cannot start or answer fails its own checks only
        check(False, "%s: %s" % (backend, e))
    finally:
        with print_lock:
            print("\n".join(lines), flush=True)


def stills_in_every_backend(backends, site, capture, show_dir):
    with Browser(backend="llvmpipe") as browser:
        windows = scene_windows(browser, site)
    names = [name for name, _, _ in windows]
    stale = [(b, name) for b in backends for name in RMSE_BOUND[b] if name not in names]
    check(not stale, "every measured bound names a scene of the show %s" % stale)
    frames = moments(windows)
    native = capture_frames(capture, show_dir, [t for _, t in frames])
    threads = [threading.Thread(target=page_frames_against_capture, args=(b, site, native, frames))
               for b in backends]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def start_show(browser, url):
    browser.open(url)
    if not browser.wait_for("ostrel.state.phase === 'ready'", READY_LIMIT):
        return False
    browser.click(400, 300)
    return browser.wait_for("ostrel.state.frames > 30", READY_LIMIT)


def music_playing(browser):
    return browser.evaluate("!!ostrel.state.music && !ostrel.state.music.paused")


def ended_cleanly(browser, how):
    check(browser.wait_for("ostrel.state.phase === 'ended'", PAGE_LIMIT), how + " ends the show")
    frames = browser.evaluate("ostrel.state.frames")
    browser.animation_frames(10)
    check(browser.evaluate("ostrel.state.frames") == frames, how + ": no frame is drawn after the end")
    check(browser.evaluate("!!ostrel.state.music && ostrel.state.music.paused"), how + ": the music stops")
    check(browser.evaluate("!document.getElementById('ended').hidden"), how + ": the page says the show has ended")


def open_menu_and_exit(browser):
    browser.click(300, 200, button="right")
    browser.wait_for("!document.getElementById('menu').hidden", PAGE_LIMIT)
    box = browser.evaluate("(function () { var m = document.getElementById('menu');"
                           " if (m.hidden) return null; var e = m.firstChild, r = e.getBoundingClientRect();"
                           " return [e.textContent, r.x + r.width / 2, r.y + r.height / 2]; })()")
    if not check(box is not None and box[0] == "Exit", "the right button opens the menu with its one entry, Exit"):
        return
    browser.click(box[1], box[2])


def play_and_end(browser, site):
    ways = [("Escape", lambda: browser.key("Escape", 27)),
            ("the menu's Exit", lambda: open_menu_and_exit(browser))]
    for how, end in ways:
        if not check(start_show(browser, site.url + "index.html"), "the show starts from its card (%s)" % how):
            continue
        check(browser.evaluate("!!document.fullscreenElement"), "the click takes the page full screen")
        check(music_playing(browser), "the music plays")
        check(browser.evaluate("Module._web_gl_error()") == 0, "no GL error while playing")
        browser.key("a", 65)
        frames = browser.evaluate("ostrel.state.frames")
        browser.wait_for("ostrel.state.frames > %d || ostrel.state.phase !== 'playing'" % (frames + 10), PAGE_LIMIT)
        check(browser.evaluate("ostrel.state.phase") == "playing", "another key does nothing")
        errors = [text for level, text in browser.console() if level == "error"]
        check(not errors, "no console error while playing %s" % errors)
        end()
        ended_cleanly(browser, how)


def missing_files(browser, folder):
    site = Site(folder, hidden=["tentacle.png"])
    try:
        check(start_show(browser, site.url + "index.html"), "the show starts without tentacle.png")
        lines = [text for level, text in browser.console() if level == "error"]
        check("could not load image tentacle..." in lines, "its message is on the console: %s" % lines)
        check(browser.evaluate("ostrel.state.phase") == "playing", "the show goes on without it")
    finally:
        site.close()
    for what, site in [("missing", Site(folder, hidden=["0409.ogg"])),
                       ("undecodable", Site(folder, replaced={"0409.ogg": b"OggS but not really" * 50}))]:
        try:
            check(start_show(browser, site.url + "index.html"), "the show plays with %s music" % what)
            lines = [text for level, text in browser.console()
                     if level == "error" and "0409.ogg" not in text]   # the browser's own 404 line
            check(not lines, "%s music gives no error %s" % (what, lines))
            check(browser.evaluate("ostrel.state.phase") == "playing", "the show goes on with %s music" % what)
        finally:
            site.close()


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("site")
    parser.add_argument("capture")
    parser.add_argument("show_dir")
    parser.add_argument("--backends", default=",".join(BACKENDS))
    args = parser.parse_args()
    backends = [b for b in args.backends.split(",") if b]
    unknown = [b for b in backends if b not in BACKENDS]
    if unknown:
        sys.exit("unknown back end(s) %s: choose from %s" % (unknown, ", ".join(BACKENDS)))
    site = Site(args.site)
    try:
        stills_in_every_backend(backends, site, args.capture, args.show_dir)
        with Browser(backend="llvmpipe") as browser:
            play_and_end(browser, site)
            missing_files(browser, args.site)
    finally:
        site.close()
    finish()


if __name__ == "__main__":
    main()
