#!/usr/bin/env python3
"""CPU time per frame of every scene: the web page in headless Chromium
drawing WebGL 2 on Mesa's llvmpipe (the native show's rasteriser) beside the
native show (ostrel-bench on the offscreen host, Mesa's fixed-function GL)
and the same show through the GL layer natively (ostrel-bench-gles). Figures,
not a test.

  web_bench.py SITE BENCH_DIR SHOW_DIR [--size WxH] [--frames N] [--rounds N]
               [--write DOC]

SITE is the built page (build-web/), BENCH_DIR the folder holding
ostrel-bench and ostrel-bench-gles, SHOW_DIR the show's images. With
--write, the table replaces the web page's section of DOC
(docs/benchmarks.md).

In the page each scene is reached on the still mode's 60-fps virtual clock
(its middle), then FRAMES frames are drawn two ways, each ended by a
one-pixel read-back that waits for the GPU process: back to back in one
script call ("still"), and one per animation frame, so the browser
composites every one as it does when the show plays ("live"). The browser
shows the page as the show plays it, full screen: a screen and window of
the picture's size with none of the browser's own tab strip and toolbar
(--kiosk), which headless Chromium otherwise draws beside the page and
composites again with every frame. The CPU time of every Chromium process
over those frames, divided by their number, is the figure; it is split
between the page's renderer (our WebAssembly and JavaScript, and WebGL's
command encoding), the GPU process (ANGLE and llvmpipe) and the rest (the
browser process, the compositor's other parts).

The machine is shared: ROUNDS rounds are run, each the two native benches
and a pass of the page one after the other, and every figure is the median
of the rounds.
"""
import argparse
import os
import platform
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Browser, Site, scene_middles  # noqa: E402

SECTION_START = "<!-- web page: bench/web_bench.py -->"
SECTION_END = "<!-- end of web page -->"
TICKS = os.sysconf("SC_CLK_TCK")

# Draws `count` frames, one per animation frame, each through the still
# mode's own timer; resolves once the last is drawn.
LIVE_FRAMES = """new Promise(function (resolve) {
  var left = %d;
  function frame() { ostrel.timeFrames(1); if (--left > 0) requestAnimationFrame(frame); else resolve(true); }
  requestAnimationFrame(frame);
})"""


def process_kind(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            args = f.read()   # Chromium rewrites it as one line, spaces between
    except OSError:
        return "other"
    if b"--type=renderer" in args:
        return "renderer"
    if b"--type=gpu-process" in args:
        return "gpu"
    return "other"


def cpu_by_kind(browser):
    """CPU seconds so far of every process of the browser, by kind."""
    totals = {"renderer": 0.0, "gpu": 0.0, "other": 0.0}
    for pid in browser.process_ids():
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        totals[process_kind(pid)] += (int(fields[11]) + int(fields[12])) / TICKS
    return totals


def native_cpu(bench, show_dir, size, frames):
    """Median CPU ms per frame per scene from ostrel-bench's last column."""
    out = subprocess.run([bench, "--size", "%dx%d" % size, "--show-dir", show_dir, "--bursts", "2",
                          "--frames", str(frames // 2)], capture_output=True, text=True, check=True).stdout
    cpu = {}
    for line in out.splitlines():
        cells = line.split("\t")
        if len(cells) >= 9 and not line.startswith("#") and cells[0] != "scene":
            cpu[cells[0]] = float(cells[8])
    return cpu


def web_cpu(browser, site, size, scenes, frames):
    """(still, live) per scene: CPU ms per frame by process kind."""
    browser.open(site.url + "index.html?still=0&size=%dx%d" % size)
    if not browser.wait_for("document.title === 'done'", 300):
        raise RuntimeError("the page did not start")
    results = {}
    for name, middle in scenes:
        # A frame of the page's 60-fps clock: a moment between two frames
        # would be the last still the page draws.
        browser.evaluate("ostrel.stillTo(%d)" % (-(-middle * 60 // 1000) * 1000 // 60), await_promise=True)
        browser.evaluate("ostrel.timeFrames(2)")   # untimed
        before = cpu_by_kind(browser)
        browser.evaluate("ostrel.timeFrames(%d)" % frames)
        still = {k: (v - before[k]) * 1000.0 / frames for k, v in cpu_by_kind(browser).items()}
        before = cpu_by_kind(browser)
        browser.evaluate(LIVE_FRAMES % frames, await_promise=True)
        live = {k: (v - before[k]) * 1000.0 / frames for k, v in cpu_by_kind(browser).items()}
        results[name] = (still, live)
    return results


def full_screen_flags(size):
    """Chromium as the show plays: the page alone on a screen of its size."""
    return ["--kiosk", "--screen-info={%dx%d}" % size]


def median_by_kind(samples):
    return {k: statistics.median(s[k] for s in samples) for k in samples[0]}


def rounds_of(scenes, size, frames, rounds, site, bench_dir, show_dir):
    """Median over the rounds of (web, mesa, layer), as the functions above give them."""
    webs, mesas, layers = [], [], []
    with Browser(backend="llvmpipe", width=size[0], height=size[1],
                 extra_flags=full_screen_flags(size)) as browser:
        for _ in range(rounds):
            mesas.append(native_cpu(os.path.join(bench_dir, "ostrel-bench"), show_dir, size, frames))
            layers.append(native_cpu(os.path.join(bench_dir, "ostrel-bench-gles"), show_dir, size, frames))
            webs.append(web_cpu(browser, site, size, scenes, frames))
    web = {name: (median_by_kind([w[name][0] for w in webs]), median_by_kind([w[name][1] for w in webs]))
           for name, _ in scenes}
    mesa = {name: statistics.median(m[name] for m in mesas) for name, _ in scenes}
    layer = {name: statistics.median(g[name] for g in layers) for name, _ in scenes}
    return web, mesa, layer


def table(scenes, web, mesa, layer):
    rows = ["| scene | Mesa (native) | layer (native) | layer / Mesa | page, still | page, live "
            "| of which renderer / GPU / other | live / Mesa |",
            "|---|---:|---:|---:|---:|---:|---|---:|"]
    for name, _ in scenes:
        still, live = web[name]
        m, g = mesa.get(name), layer.get(name)
        total_still, total_live = sum(still.values()), sum(live.values())
        rows.append("| %s | %.1f | %.1f | %.2f | %.1f | %.1f | %.1f / %.1f / %.1f | %.2f |" % (
            name, m, g, g / m, total_still, total_live, live["renderer"], live["gpu"], live["other"],
            total_live / m))
    return "\n".join(rows)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("bench_dir")
    parser.add_argument("show_dir")
    parser.add_argument("--size", default="640x480")
    parser.add_argument("--frames", type=int, default=30)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--write", metavar="DOC")
    args = parser.parse_args()
    size = tuple(int(v) for v in args.size.split("x"))
    show_dir = os.path.abspath(args.show_dir)
    site = Site(args.site)
    load_before = os.getloadavg()[1]
    try:
        with Browser(backend="llvmpipe") as browser:
            scenes = scene_middles(browser, site)
            version = browser.version()
        web, mesa, layer = rounds_of(scenes, size, args.frames, args.rounds, site, args.bench_dir, show_dir)
    finally:
        site.close()
    load = (load_before + os.getloadavg()[1]) / 2
    text = table(scenes, web, mesa, layer)
    print(text)
    if args.write:
        section = "\n".join([
            SECTION_START,
            "## CPU per frame: native, the GL layer, the web page",
            "",
            "Milliseconds of CPU per frame, every thread and process counted, at %dx%d, in the middle of "
            "each scene, measured in one run of `bench/web_bench.py` on %s with %d cores, all on Mesa's "
            "llvmpipe: the native show through Mesa's fixed-function GL (`ostrel-bench`) and through the "
            "GL layer on OpenGL ES 3 (`ostrel-bench-gles`), median of %d frames from the idle call to "
            "`glFinish`; the page in headless %s (`--use-angle=gl-egl`), full screen on a screen of the "
            "picture's size (`--kiosk`), %d frames per scene each ended by a one-pixel read-back, drawn "
            "back to back (still) and one per animation frame, composited as when the show plays (live), "
            "the CPU of all Chromium's processes over them divided by their number. Each figure is the "
            "median of %d rounds, each round the two native benches and the page one after the other. "
            "The machine's 5-minute load average during the run was about %.0f: CPU time is steadier "
            "than wall time under load, but not exact." % (
                size[0], size[1], platform.machine(), os.cpu_count(), args.frames, version, args.frames,
                args.rounds, load),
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
