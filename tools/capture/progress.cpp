#include "tools/capture/progress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace capture {

static const int bar_cells = 24;
static const double redraw_interval = 0.1;   // seconds: a steady bar, few writes
static const long trusted_after = 3;         // frames of a kind before its own mean is used

// What a frame of each scene costs, in ms of one core: drawn whole at
// 1280x960 (the benchmark's mean frame time with one rasteriser thread; a
// mean, not a median, since the tunnels' dearest frames cost three times
// their typical one), and drawn into one pixel (the vertices alone, at any
// size). Between the two, a whole frame's cost grows with its pixels. Only
// the ratios matter: the run measures the real costs. Keyed by the scene's
// name, so a scene added or moved never takes another's cost; one not
// measured here costs what the dearest scene does, so the cut errs towards
// giving it fewer frames.
struct SceneCost {
    const char* scene;
    double whole_ms;
    double one_pixel_ms;
};
static const SceneCost scene_costs[] = {
    {"intro", 16.9, 0.2},
    {"tunnel A", 135.0, 0.6},
    {"spinning cube", 25.8, 0.2},
    {"cube lattice", 129.4, 2.3},
    {"sliding puzzle", 20.0, 0.8},
    {"tunnel B", 132.4, 1.4},
    {"blobs", 77.1, 1.1},
    {"outro", 15.8, 0.2},
};
static const SceneCost unmeasured_scene = {"", 135.0, 2.3};
static const double measured_pixels = 1280.0 * 960.0;

static const SceneCost& scene_cost(int scene)
{
    for (const SceneCost& c : scene_costs) {
        if (std::strcmp(show_scenes[scene].name, c.scene) == 0) {
            return c;
        }
    }
    return unmeasured_scene;
}

int frame_kind(int scene, bool whole)
{
    return scene * 2 + (whole ? 1 : 0);
}

double known_frame_cost(int kind, double pixels)
{
    const SceneCost& c = scene_cost(kind / 2);
    return kind % 2 == 1 ? c.one_pixel_ms + (c.whole_ms - c.one_pixel_ms) * pixels / measured_pixels : c.one_pixel_ms;
}

static double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// m:ss of wall time.
static std::string clock_text(double seconds)
{
    const long whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

double progress_seconds_left(const Progress& p)
{
    // Seconds per unit of prior cost, over every kind measured so far.
    double spent = 0.0;
    double prior = 0.0;
    for (int k = 0; k < frame_kinds; ++k) {
        spent += p.spent[k];
        prior += p.measured[k] * known_frame_cost(k, measured_pixels);
    }
    if (prior <= 0.0) {
        return -1.0;
    }
    const double scale = spent / prior;
    double longest = 0.0;
    for (const Progress::Lane& lane : p.lanes) {
        double left = 0.0;
        for (int k = 0; k < frame_kinds; ++k) {
            const double cost =
                p.measured[k] >= trusted_after ? p.spent[k] / p.measured[k] : known_frame_cost(k, measured_pixels) * scale;
            left += lane.left[k] * cost;
        }
        longest = std::max(longest, left);
    }
    return longest;
}

std::string progress_bar_text(const Progress& p, double seconds)
{
    const long total = p.total > 0 ? p.total : 1;
    const int filled = static_cast<int>(static_cast<long long>(bar_cells) * p.done / total);
    std::string bar(static_cast<std::size_t>(bar_cells), '.');
    for (int i = 0; i < filled && i < bar_cells; ++i) {
        bar[static_cast<std::size_t>(i)] = '#';
    }
    char text[160];
    const double left = progress_seconds_left(p);
    if (seconds <= 0.0 || p.done == 0 || left < 0.0) {
        std::snprintf(text, sizeof text, "[%s] %ld/%ld frames", bar.c_str(), p.done, p.total);
    } else {
        std::snprintf(text, sizeof text, "[%s] %ld/%ld frames  %.1f fps  %s left", bar.c_str(), p.done, p.total,
                      p.done / seconds, clock_text(left).c_str());
    }
    return text;
}

void progress_begin(Progress& p, const std::vector<KindCounts>& lanes, bool bar)
{
    p = Progress();
    p.start = std::chrono::steady_clock::now();
    p.last_drawn = p.start;
    for (const KindCounts& counts : lanes) {
        Progress::Lane lane;
        lane.left = counts;
        lane.last = p.start;
        p.lanes.push_back(lane);
        for (long n : counts) {
            p.total += n;
        }
    }
    p.bar = bar;
    if (p.bar) {
        std::fprintf(stderr, "\r%s\033[K", progress_bar_text(p, 0.0).c_str());
    }
}

void progress_step(Progress& p, int lane_index, int kind, std::uint32_t show_ms)
{
    const auto now = std::chrono::steady_clock::now();
    Progress::Lane& lane = p.lanes[static_cast<std::size_t>(lane_index)];
    // A lane's first frame also paid for its start-up: not a frame's cost.
    if (lane.started) {
        p.spent[kind] += std::chrono::duration<double>(now - lane.last).count();
        ++p.measured[kind];
    }
    lane.started = true;
    lane.last = now;
    if (lane.left[kind] > 0) {
        --lane.left[kind];
    }
    ++p.done;
    p.show_ms = std::max(p.show_ms, show_ms);
    const long own = p.total - p.lead_in;
    if (!p.bar && !p.label.empty() && own > 0 && (p.done - p.lead_in) * 10 / own > p.tenths_said) {
        p.tenths_said = static_cast<int>((p.done - p.lead_in) * 10 / own);
        std::fprintf(stderr, "ostrel-capture: %s: %d %% of its %ld frames after %ld played before them, %.1f s\n",
                     p.label.c_str(), p.tenths_said * 10, own, p.lead_in, seconds_since(p.start));
    }
    if (p.bar && std::chrono::duration<double>(now - p.last_drawn).count() >= redraw_interval) {
        p.last_drawn = now;
        std::fprintf(stderr, "\r%s\033[K", progress_bar_text(p, seconds_since(p.start)).c_str());
    }
}

std::string progress_end(Progress& p)
{
    const double seconds = seconds_since(p.start);
    if (p.bar) {
        std::fprintf(stderr, "\r\033[K");
        p.bar = false;
    }
    char text[160];
    const double fps = seconds > 0.0 ? p.done / seconds : 0.0;
    std::snprintf(text, sizeof text, "%ld frames drawn in %.1f s: %.1f fps", p.done, seconds, fps);
    return text;
}

}  // namespace capture
