#!/usr/bin/env python3
"""The web page in headless Chromium, driven over the DevTools protocol.

  page_test.py SITE CAPTURE SHOW_DIR

SITE is the built page (build-web/), CAPTURE the native ostrel-capture and
SHOW_DIR the show's images and music it reads. Checks, each reported:
  - one frame inside every scene, drawn by the page's still mode at 640x480,
    against ostrel-capture's frame at the same time: RGB RMSE (0-255) below
    the bound, and every pixel opaque;
  - the show started from its card plays with its music and no console or
    GL error, and Escape or the menu's "Exit" end it: frames and music stop
    and the page says so; the outro's time-out ends it, its exit caught;
  - a missing image gives its message on the console and the show goes on;
    missing or undecodable music leaves the show silent with no error.
Exit status 1 if any check fails.
"""
import base64
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Site, scene_middles  # noqa: E402

WIDTH, HEIGHT = 640, 480
SHOW_END_FRAME_MS = 225017   # the first frame past 225 s on the 60-fps clock

# Largest RGB RMSE (0-255) each scene's frame may differ from the capture's,
# about 1.5 times what was measured here (SwiftShader against llvmpipe):
# intro 0.3, tunnel A 22.5, spinning cube 4.2, cube lattice 2.7, sliding
# puzzle 0.4, tunnel B 0.7, blobs 1.2, outro 0.3. The geometry matches; what
# differs is which texture level the two rasterisers choose on slanted
# panels, which shows most on tunnel A's thin-lined panels (the same GL
# layer on llvmpipe comes within 0.2 of the capture there).
RMSE_BOUND = {"intro": 2.0, "tunnel A": 35.0, "spinning cube": 6.0, "cube lattice": 4.0,
              "sliding puzzle": 2.0, "tunnel B": 2.0, "blobs": 2.5, "outro": 2.0}
# A scene of the table not measured yet is held to this bound until it is.
UNMEASURED_RMSE_BOUND = 6.0

failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def rgba_of_png(data):
    """The RGBA bytes of a PNG, decoded by ffmpeg."""
    result = subprocess.run(
        ["ffmpeg", "-v", "error", "-i", "-", "-f", "rawvideo", "-pix_fmt", "rgba", "-"],
        input=data, capture_output=True, check=True)
    return result.stdout


def rgb_rmse(a, b):
    total = 0
    for i in range(0, len(a), 4):
        for c in range(3):
            d = a[i + c] - b[i + c]
            total += d * d
    return (total / (len(a) // 4 * 3)) ** 0.5


def page_frames_against_capture(browser, site, capture, show_dir, scenes):
    names = [name for name, _ in scenes]
    stale = [name for name in RMSE_BOUND if name not in names]
    check(not stale, "every measured bound names a scene of the show %s" % stale)
    times = [t for _, t in scenes]
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([capture, "-q", "-C", show_dir, "--size", "%dx%d" % (WIDTH, HEIGHT), "--dir", out]
                       + [a for t in times for a in ("--frame", "%.3f" % (t / 1000))], check=True,
                       stdout=subprocess.DEVNULL)
        native = {t: rgba_of_png(open(os.path.join(out, "at-%06dms.png" % t), "rb").read()) for t in times}
    browser.open(site.url + "index.html?still=%d&size=%dx%d" % (times[0], WIDTH, HEIGHT))
    first = True
    print("scene            time ms   RGB RMSE")
    for name, t in scenes:
        if first:
            drawn = browser.wait_for("document.title !== 'ostrel'", 900) and browser.evaluate("document.title") == 'done'
            first = False
        else:
            drawn = browser.evaluate("ostrel.stillTo(%d)" % t, await_promise=True)
        if not check(drawn, "the page drew its still at %d ms (%s)" % (t, name)):
            return
        url = browser.evaluate("document.getElementById('canvas').toDataURL('image/png')")
        page = rgba_of_png(base64.b64decode(url.split(",", 1)[1]))
        if not check(len(page) == len(native[t]) == WIDTH * HEIGHT * 4, "%s: both frames are %dx%d" % (name, WIDTH, HEIGHT)):
            continue
        rmse = rgb_rmse(page, native[t])
        print("%-16s %7d   %6.2f" % (name, t, rmse))
        bound = RMSE_BOUND.get(name, UNMEASURED_RMSE_BOUND)
        check(rmse < bound, "%s: RGB RMSE %.2f below %.1f" % (name, rmse, bound))
        check(all(a == 255 for a in page[3::4]), "%s: every pixel of the still is opaque" % name)
    check(browser.evaluate("Module._web_gl_error()") == 0, "no GL error after the stills")
    # On past the end: the first frame after 225 s is the outro's time-out.
    drawn = browser.evaluate("ostrel.stillTo(%d)" % SHOW_END_FRAME_MS, await_promise=True)
    check(not drawn and browser.evaluate("document.title") == "ended",
          "the outro's time-out ends the show on the page, its exit caught")
    errors = [text for level, text in browser.console() if level == "error"]
    check(not errors, "no console error in still mode %s" % errors)


def start_show(browser, url):
    browser.open(url)
    if not browser.wait_for("ostrel.state.phase === 'ready'", 120):
        return False
    browser.click(400, 300)
    return browser.wait_for("ostrel.state.frames > 30", 120)


def music_playing(browser):
    return browser.evaluate("!!ostrel.state.music && !ostrel.state.music.paused")


def ended_cleanly(browser, how):
    check(browser.wait_for("ostrel.state.phase === 'ended'", 30), how + " ends the show")
    frames = browser.evaluate("ostrel.state.frames")
    browser.pump(0.5)
    check(browser.evaluate("ostrel.state.frames") == frames, how + ": no frame is drawn after the end")
    check(browser.evaluate("!!ostrel.state.music && ostrel.state.music.paused"), how + ": the music stops")
    check(browser.evaluate("!document.getElementById('ended').hidden"), how + ": the page says the show has ended")


def open_menu_and_exit(browser):
    browser.click(300, 200, button="right")
    browser.pump(0.2)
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
        browser.pump(0.3)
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
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    folder, capture, show_dir = sys.argv[1:]
    site = Site(folder)
    browser = Browser()
    try:
        scenes = scene_middles(browser, site)
        page_frames_against_capture(browser, site, capture, show_dir, scenes)
        play_and_end(browser, site)
        missing_files(browser, folder)
    finally:
        browser.close()
        site.close()
    if failures:
        print("%d check(s) failed" % len(failures))
        sys.exit(1)
    print("every check passed")


if __name__ == "__main__":
    main()
