// ostrel-bench: how long each scene's frames take to draw on this machine's
// GL, through the offscreen host, at a fixed virtual frame rate.
//
// The scenes build on the frames before them (GL state left by earlier
// scenes, values that move once per idle call), so the show is played from
// its start on a virtual 60-fps clock. Between the measured bursts, only
// every lead_stride-th frame is drawn; the other idle calls still run, so
// the tunnels and the puzzle, whose motion advances per idle call, stand
// where they would at 60 fps. Idle calls outside those scenes change
// nothing the scenes read and are skipped.
//
// Frames that are not measured are drawn into a one-pixel viewport and
// scissor box: the scenes never set either (the host owns them, as GLUT's
// reshape does for the program), so they draw and move exactly as on the
// full surface while the rasteriser has next to nothing to do.
//
// In each scene a few bursts of frames, spread evenly over its window, are
// timed: each frame from the idle call to glFinish, so the time includes the
// rasteriser threads' work. Under callgrind (--callgrind) the same frames are
// the only ones counted, and each scene's counts are dumped on their own.
#include <GL/gl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(name) ((void)(name))
#endif

#include "hosts/headless/player.h"
#include "tools/cli/cli.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the player plays: 1280x960 by default, on a virtual 60-fps clock for
// the measured frames, up to the show's last moment (bursts that would run
// past it are cut short there: the frame past it would end the process).
struct Settings {
    Settings()
    {
        open.width = 1280;
        open.height = 960;
    }
    player::OpenSettings open;
    player::PlaySettings play;
    int lead_fps = 2;      // frames drawn in between
    int bursts = 4;        // per scene
    int frames = 30;       // timed frames per burst
    int warmup = 2;        // drawn untimed before each burst
    bool callgrind = false;
    bool startup_only = false;   // load the images, report, stop
};

struct Burst {
    int scene;
    std::uint64_t first_timed;   // frame number on the virtual clock
};

[[noreturn]] void usage(const std::string& problem)
{
    std::fprintf(stderr,
                 "ostrel-bench: %s\n"
                 "usage: ostrel-bench [--size WxH] [--show-dir DIR] [--bursts N] [--frames N]\n"
                 "                    [--warmup N] [--lead-fps N] [--callgrind] [--startup-only]\n",
                 problem.c_str());
    std::exit(2);
}

Settings parse(int argc, char** argv)
{
    static const char* const a_count = "a whole number from 1 to 100000";
    static const std::vector<cli::Flag> flags = {
        {"--size", nullptr, true, "a size such as 1280x960 (each side 1 to 16384)"},
        {"--show-dir", "-C", true, ""},
        {"--bursts", nullptr, true, a_count},
        {"--frames", nullptr, true, a_count},
        {"--warmup", nullptr, true, "a whole number from 0 to 100000"},
        {"--lead-fps", nullptr, true, "a whole number of frames per second from 1 to 60"},
        {"--callgrind", nullptr, false, ""},
        {"--startup-only", nullptr, false, ""},
    };
    static const int most = 100000;
    Settings s;
    std::string error;
    const bool ok = cli::parse_flags(
        std::vector<std::string>(argv + 1, argv + argc), flags,
        [&s](const std::string& name, const std::string& value) {
            if (name == "--size") {
                return cli::parse_size(value, s.open.width, s.open.height);
            }
            if (name == "--bursts") {
                return cli::parse_whole(value, 1, most, s.bursts);
            }
            if (name == "--frames") {
                return cli::parse_whole(value, 1, most, s.frames);
            }
            if (name == "--warmup") {
                return cli::parse_whole(value, 0, most, s.warmup);
            }
            if (name == "--lead-fps") {
                return cli::parse_whole(value, 1, s.play.fps, s.lead_fps);
            }
            if (name == "--show-dir") {
                s.open.show_dir = value;
            } else if (name == "--callgrind") {
                s.callgrind = true;
            } else if (name == "--startup-only") {
                s.startup_only = true;
            }
            return true;
        },
        error);
    if (!ok) {
        usage(error);
    }
    return s;
}

// Bursts centred at (b + 1/2) / bursts of each scene's window.
std::vector<Burst> plan_bursts(const Settings& s)
{
    std::vector<Burst> bursts;
    for (int scene = 0; scene < scene_count; ++scene) {
        const double start = window_start(scene);
        const double end = show_scenes[scene].window_end;
        for (int b = 0; b < s.bursts; ++b) {
            const double centre = start + (end - start) * (b + 0.5) / s.bursts;
            const std::uint64_t first = schedule::first_frame_at_or_after(static_cast<std::uint32_t>(centre), s.play.fps);
            bursts.push_back({scene, first});
        }
    }
    return bursts;
}

// Idle calls outside the scenes whose values move once per call change
// nothing the scenes read.
bool in_moving_scene(std::uint32_t ms) { return scene_at(static_cast<float>(ms)).advance != nullptr; }

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const double rank = p * (values.size() - 1);
    const std::size_t low = static_cast<std::size_t>(rank);
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (rank - low);
}

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Which frames are drawn, and how, and the timing of the measured ones.
struct Run {
    const Settings& s;
    std::vector<Burst> bursts;
    std::size_t next = 0;   // the burst not yet finished
    int timed_in_burst = 0;
    std::uint64_t lead_stride;
    std::vector<std::vector<double>> times;
    long drawn = 0;
    bool timing = false;
    Clock::time_point frame_start;

    explicit Run(const Settings& settings)
        : s(settings),
          bursts(plan_bursts(settings)),
          lead_stride(static_cast<std::uint64_t>(std::max(1, settings.play.fps / settings.lead_fps))),
          times(scene_count)
    {
    }

    schedule::Draw choose(const schedule::Frame& frame)
    {
        timing = false;
        if (next >= bursts.size()) {
            return schedule::Draw::skip;
        }
        const Burst& burst = bursts[next];
        const std::uint64_t k = frame.index;
        schedule::Draw draw = schedule::Draw::skip;
        if (k >= burst.first_timed) {
            timing = true;
            draw = schedule::Draw::whole;
        } else if (k + static_cast<std::uint64_t>(s.warmup) >= burst.first_timed) {
            draw = schedule::Draw::whole;
        } else if (k % lead_stride == 0) {
            draw = schedule::Draw::one_pixel;
        } else if (in_moving_scene(frame.time_ms)) {
            return schedule::Draw::idle_only;
        }
        if (draw != schedule::Draw::skip) {
            ++drawn;
        }
        if (timing && timed_in_burst == 0 && s.callgrind) {
            CALLGRIND_START_INSTRUMENTATION;
        }
        frame_start = Clock::now();
        return draw;
    }

    // Inside the frame's swap: what is left of it is the return from the
    // display routine.
    void finished(const schedule::Frame&)
    {
        if (!timing) {
            return;
        }
        glFinish();
        const Burst& burst = bursts[next];
        times[static_cast<std::size_t>(burst.scene)].push_back(ms_since(frame_start));
        if (++timed_in_burst == s.frames) {
            if (s.callgrind) {
                CALLGRIND_STOP_INSTRUMENTATION;
                const bool last_of_scene = next + 1 == bursts.size() || bursts[next + 1].scene != burst.scene;
                if (last_of_scene) {
                    CALLGRIND_DUMP_STATS_AT(show_scenes[burst.scene].name);
                }
            }
            timed_in_burst = 0;
            ++next;
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const Settings s = parse(argc, argv);
    std::string error;
    if (!player::open(s.open, error)) {
        std::fprintf(stderr, "ostrel-bench: %s\n", error.c_str());
        return 1;
    }
    // Start-up: the render state and the nineteen images (under callgrind,
    // counted and dumped on its own).
    if (s.callgrind) {
        CALLGRIND_START_INSTRUMENTATION;
    }
    const Clock::time_point load_start = Clock::now();
    player::start();
    glFinish();
    const double load_ms = ms_since(load_start);
    if (s.callgrind) {
        CALLGRIND_STOP_INSTRUMENTATION;
        CALLGRIND_DUMP_STATS_AT("start-up");
    }
    if (s.startup_only) {
        std::printf("start-up\t%.2f\n", load_ms);
        player::close();
        return 0;
    }

    Run run(s);
    const Clock::time_point run_start = Clock::now();
    player::play(
        s.play, [&run](const schedule::Frame& frame) { run.finished(frame); },
        [&run](const schedule::Frame& frame) { return run.choose(frame); });
    const long drawn = run.drawn;
    const std::vector<std::vector<double>>& times = run.times;

    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("# size %dx%d, %d fps virtual, %d bursts of %d frames per scene, lead-in drawn at %d fps\n",
                s.open.width, s.open.height, s.play.fps, s.bursts, s.frames, s.lead_fps);
    std::printf("# renderer %s | %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    std::printf("# start-up (render state and images) %.1f ms; %ld frames drawn in %.1f s; peak RSS %ld kB\n",
                load_ms, drawn, ms_since(run_start) / 1000.0, usage.ru_maxrss);
    std::printf("scene\twidth\theight\tframes\tmedian_ms\tp95_ms\tmean_ms\tfps\n");
    for (int scene = 0; scene < scene_count; ++scene) {
        const std::vector<double>& t = times[static_cast<std::size_t>(scene)];
        double sum = 0.0;
        for (double v : t) {
            sum += v;
        }
        const double mean = sum / t.size();
        std::printf("%s\t%d\t%d\t%zu\t%.2f\t%.2f\t%.2f\t%.1f\n", show_scenes[scene].name, s.open.width, s.open.height,
                    t.size(), percentile(t, 0.5), percentile(t, 0.95), mean, 1000.0 / mean);
    }
    player::close();
    return 0;
}
