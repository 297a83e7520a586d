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

#include "platform/offscreen_host.h"
#include "runtime/demo_state.h"
#include "tools/capture/clock.h"

namespace {

using Clock = std::chrono::steady_clock;

struct SceneWindow {
    const char* name;
    float start_ms, end_ms;   // open below, closed above
    bool moves_per_call;      // its motion advances once per idle call
};

const SceneWindow scene_windows[] = {
    {"intro", 0.0f, intro_end, false},
    {"tunnel A", intro_end, tunnel_a_end, true},
    {"spinning cube", tunnel_a_end, spinning_cube_end, false},
    {"cube lattice", spinning_cube_end, cube_lattice_end, false},
    {"sliding puzzle", cube_lattice_end, puzzle_end, true},
    {"tunnel B", puzzle_end, tunnel_b_end, true},
    {"blobs", tunnel_b_end, blobs_end, false},
    {"outro", blobs_end, show_end, false},
};
constexpr int scene_count = sizeof scene_windows / sizeof scene_windows[0];

struct Settings {
    int width = 1280, height = 960;
    int fps = 60;          // the virtual clock of the measured frames
    int lead_fps = 2;      // frames drawn in between
    int bursts = 4;        // per scene
    int frames = 30;       // timed frames per burst
    int warmup = 2;        // drawn untimed before each burst
    bool callgrind = false;
    bool startup_only = false;   // load the images, report, stop
    std::string show_dir;
};

// What happens at one tick of the virtual clock.
enum class Step { skip, idle_only, draw, warm, timed };

struct Burst {
    int scene;
    std::uint64_t first_timed;   // frame number on the virtual clock
};

[[noreturn]] void usage(const char* problem)
{
    std::fprintf(stderr,
                 "ostrel-bench: %s\n"
                 "usage: ostrel-bench [--size WxH] [--show-dir DIR] [--bursts N] [--frames N]\n"
                 "                    [--warmup N] [--lead-fps N] [--callgrind] [--startup-only]\n",
                 problem);
    std::exit(2);
}

int positive(const char* text)
{
    const int value = std::atoi(text);
    if (value <= 0) {
        usage("expected a positive number");
    }
    return value;
}

Settings parse(int argc, char** argv)
{
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--callgrind") {
            s.callgrind = true;
            continue;
        }
        if (a == "--startup-only") {
            s.startup_only = true;
            continue;
        }
        if (next == nullptr) {
            usage(("missing value after " + a).c_str());
        }
        ++i;
        if (a == "--size") {
            if (std::sscanf(next, "%dx%d", &s.width, &s.height) != 2 || s.width <= 0 || s.height <= 0) {
                usage("--size wants WxH");
            }
        } else if (a == "--show-dir") {
            s.show_dir = next;
        } else if (a == "--bursts") {
            s.bursts = positive(next);
        } else if (a == "--frames") {
            s.frames = positive(next);
        } else if (a == "--warmup") {
            s.warmup = std::atoi(next);
        } else if (a == "--lead-fps") {
            s.lead_fps = positive(next);
        } else {
            usage(("unknown option " + a).c_str());
        }
    }
    return s;
}

// Bursts centred at (b + 1/2) / bursts of each scene's window.
std::vector<Burst> plan_bursts(const Settings& s)
{
    std::vector<Burst> bursts;
    for (int scene = 0; scene < scene_count; ++scene) {
        const SceneWindow& w = scene_windows[scene];
        for (int b = 0; b < s.bursts; ++b) {
            const double centre = w.start_ms + (w.end_ms - w.start_ms) * (b + 0.5) / s.bursts;
            const std::uint64_t first = capture::first_frame_at_or_after(static_cast<std::uint32_t>(centre), s.fps);
            bursts.push_back({scene, first});
        }
    }
    return bursts;
}

bool in_moving_scene(std::uint32_t ms)
{
    for (const SceneWindow& w : scene_windows) {
        if (w.moves_per_call && ms > w.start_ms && ms <= w.end_ms) {
            return true;
        }
    }
    return false;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const double rank = p * (values.size() - 1);
    const std::size_t low = static_cast<std::size_t>(rank);
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (rank - low);
}

// The whole surface for measured frames, one pixel for the rest.
void set_surface(bool whole)
{
    if (whole) {
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, offscreen::width(), offscreen::height());
    } else {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
        glViewport(0, 0, 1, 1);
    }
}

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const Settings s = parse(argc, argv);
    if (!s.show_dir.empty() && chdir(s.show_dir.c_str()) != 0) {
        std::fprintf(stderr, "ostrel-bench: cannot enter %s\n", s.show_dir.c_str());
        return 1;
    }
    if (!offscreen::open(s.width, s.height)) {
        std::fprintf(stderr, "ostrel-bench: no offscreen OpenGL context of %dx%d\n", s.width, s.height);
        return 1;
    }
    // Start-up: the render state and the nineteen images (under callgrind,
    // counted and dumped on its own).
    if (s.callgrind) {
        CALLGRIND_START_INSTRUMENTATION;
    }
    const Clock::time_point load_start = Clock::now();
    offscreen::set_ticks(0);
    begin_show();
    glFinish();
    const double load_ms = ms_since(load_start);
    if (s.callgrind) {
        CALLGRIND_STOP_INSTRUMENTATION;
        CALLGRIND_DUMP_STATS_AT("start-up");
    }
    if (s.startup_only) {
        std::printf("start-up\t%.2f\n", load_ms);
        offscreen::close();
        return 0;
    }

    const std::vector<Burst> bursts = plan_bursts(s);
    const int lead_stride = std::max(1, s.fps / s.lead_fps);
    std::vector<std::vector<double>> times(scene_count);
    const Clock::time_point run_start = Clock::now();
    long drawn = 0;

    std::size_t next = 0;   // the burst not yet finished
    for (std::uint64_t k = 0; next < bursts.size(); ++k) {
        const Burst& burst = bursts[next];
        const std::uint32_t ms = capture::frame_time_ms(k, s.fps);
        Step step = Step::skip;
        if (k >= burst.first_timed) {
            step = Step::timed;
        } else if (k + static_cast<std::uint64_t>(s.warmup) >= burst.first_timed) {
            step = Step::warm;
        } else if (k % static_cast<std::uint64_t>(lead_stride) == 0) {
            step = Step::draw;
        } else if (in_moving_scene(ms)) {
            step = Step::idle_only;
        }
        if (step == Step::skip) {
            continue;
        }
        offscreen::set_ticks(ms);
        if (step == Step::idle_only) {
            offscreen::idle_routine()();
            continue;
        }
        set_surface(step != Step::draw);
        const bool first_of_burst = k == burst.first_timed;
        if (step == Step::timed && first_of_burst && s.callgrind) {
            CALLGRIND_START_INSTRUMENTATION;
        }
        const Clock::time_point start = Clock::now();
        offscreen::run_frame();
        glFinish();
        const double took = ms_since(start);
        ++drawn;
        if (step != Step::timed) {
            continue;
        }
        std::vector<double>& scene_times = times[static_cast<std::size_t>(burst.scene)];
        scene_times.push_back(took);
        if (k + 1 == burst.first_timed + static_cast<std::uint64_t>(s.frames)) {
            if (s.callgrind) {
                CALLGRIND_STOP_INSTRUMENTATION;
                const bool last_of_scene = next + 1 == bursts.size() || bursts[next + 1].scene != burst.scene;
                if (last_of_scene) {
                    CALLGRIND_DUMP_STATS_AT(scene_windows[burst.scene].name);
                }
            }
            ++next;
        }
    }

    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("# size %dx%d, %d fps virtual, %d bursts of %d frames per scene, lead-in drawn at %d fps\n",
                s.width, s.height, s.fps, s.bursts, s.frames, s.lead_fps);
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
        std::printf("%s\t%d\t%d\t%zu\t%.2f\t%.2f\t%.2f\t%.1f\n", scene_windows[scene].name, s.width, s.height,
                    t.size(), percentile(t, 0.5), percentile(t, 0.95), mean, 1000.0 / mean);
    }
    offscreen::close();
    return 0;
}
