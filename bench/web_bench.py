#!/usr/bin/env python3
"""Frames per second of every scene: the web page in headless Chromium
(WebGL 2 on SwiftShader) beside the native show (the offscreen host on
llvmpipe), at 640x480 and 1280x960, in one run. Figures, not a test.

  web_bench.py SITE OSTREL_BENCH SHOW_DIR [--write DOC]

SITE is the built page (build-web/), OSTREL_BENCH the native bench program
(ostrel-bench) and SHOW_DIR the show's images. With --write, the table
replaces the web page's section of DOC (docs/benchmarks.md).
"""
import argparse
import os
import platform
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Browser, Site, scene_middles  # noqa: E402

SIZES = [(640, 480), (1280, 960)]
FRAMES = 30   # timed per scene, after two untimed ones
SECTION_START = "<!-- web page: bench/web_bench.py -->"
SECTION_END = "<!-- end of web page -->"


def native_fps(bench, show_dir, size):
    """Median fps per scene from ostrel-bench (frame time from the idle call to glFinish)."""
    out = subprocess.run([bench, "--size", "%dx%d" % size, "--show-dir", show_dir, "--bursts", "2",
                          "--frames", str(FRAMES // 2)], capture_output=True, text=True, check=True).stdout
    fps = {}
    for line in out.splitlines():
        cells = line.split("\t")
        if len(cells) >= 5 and not line.startswith("#") and cells[0] != "scene":
            fps[cells[0]] = 1000.0 / float(cells[4])   # the median frame time
    return fps, out


def web_fps(browser, site, size, scenes):
    """Median fps per scene in the page: seek to the middle of the scene on
    the 60-fps virtual clock, then time full frames, each waited for."""
    browser.open(site.url + "index.html?still=0&size=%dx%d" % size)
    if not browser.wait_for("document.title === 'done'", 300):
        raise RuntimeError("the page did not start")
    fps = {}
    for name, middle in scenes:
        browser.evaluate("ostrel.stillTo(%d)" % middle, await_promise=True)
        times = browser.evaluate("ostrel.timeFrames(%d)" % (FRAMES + 2))[2:]
        fps[name] = 1000.0 / statistics.median(times)
    return fps


def table(results, scenes):
    head = "| scene | " + " | ".join("%s %dx%d | native %dx%d | ratio" % ("web", w, h, w, h) for w, h in SIZES) + " |"
    rule = "|---|" + "---:|---:|---:|" * len(SIZES)
    rows = [head, rule]
    for name, _ in scenes:
        cells = []
        for size in SIZES:
            web, native = results[size]
            w, n = web.get(name), native.get(name)
            cells += ["%.0f" % w if w else "-", "%.0f" % n if n else "-",
                      "%.2f" % (w / n) if w and n else "-"]
        rows.append("| %s | %s |" % (name, " | ".join(cells)))
    return "\n".join(rows)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("bench")
    parser.add_argument("show_dir")
    parser.add_argument("--write", metavar="DOC")
    args = parser.parse_args()
    site = Site(args.site)
    load_before = os.getloadavg()[1]
    results = {}
    try:
        scenes = None
        for size in SIZES:
            browser = Browser()
            try:
                scenes = scenes or scene_middles(browser, site)
                web = web_fps(browser, site, size, scenes)
                version = browser.send("Browser.getVersion")["product"]
            finally:
                browser.close()
            native, _ = native_fps(args.bench, os.path.abspath(args.show_dir), size)
            results[size] = (web, native)
    finally:
        site.close()
    load = (load_before + os.getloadavg()[1]) / 2
    text = table(results, scenes)
    print(text)
    if args.write:
        section = "\n".join([
            SECTION_START,
            "## The web page beside the native show",
            "",
            "Frames per second of each scene, the median of %d frames in the middle of it: the page in "
            "headless %s drawing WebGL 2 on SwiftShader, beside the native show on the offscreen host "
            "(Mesa llvmpipe), measured in one run of `bench/web_bench.py` on %s with %d cores. Each web "
            "frame is timed from the frame call to a one-pixel read-back, which waits for the GPU process; "
            "each native one from the idle call to `glFinish`. Ratio: web over native. The machine's "
            "5-minute load average during the run was about %.0f: with other work running the figures are "
            "low and noisy, and the ratios say more than the frame rates." % (
                FRAMES, version, platform.machine(), os.cpu_count(), load),
            "",
            text,
            SECTION_END,
        ])
        old = open(args.write).read() if os.path.exists(args.write) else ""
        if SECTION_START in old and SECTION_END in old:
            before = old[:old.index(SECTION_START)]
            after = old[old.index(SECTION_END) + len(SECTION_END):]
            new = before + section + after
        else:
            new = old.rstrip("\n") + "\n\n" + section + "\n"
        with open(args.write + ".tmp", "w") as f:
            f.write(new)
        os.replace(args.write + ".tmp", args.write)
        print("wrote", args.write)


if __name__ == "__main__":
    main()
