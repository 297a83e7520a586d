#include "tools/capture/plan.h"

#include <algorithm>
#include <map>

#include "hosts/frame_schedule.h"
#include "runtime/show_table.h"
#include "tools/capture/lead_in.h"
#include "tools/capture/progress.h"

namespace capture {

using schedule::first_frame_at_or_after;

// The range too short for what is asked: a message, else empty.
static std::string range_fault(const Options& options, const Plan& plan, bool streams, bool board)
{
    const int fps = options.fps;
    if ((streams || board) && plan.range_frames == 0) {
        return "no frame at " + std::to_string(fps) + " fps falls between " + format_time(options.from_ms) + " and " +
               format_time(options.to_ms);
    }
    if (board && options.board_frames > plan.range_frames) {
        return "the storyboard wants " + std::to_string(options.board_frames) + " frames but " +
               format_time(options.from_ms) + " to " + format_time(options.to_ms) + " at " + std::to_string(fps) +
               " fps holds only " + std::to_string(plan.range_frames);
    }
    return "";
}

// Storyboard cells sit in the middle of equal shares of the range's frames,
// so they are evenly spaced and never at either edge: cell by grid frame.
static std::map<std::uint64_t, int> board_cells(const Options& options, std::uint64_t range_first, long range_frames)
{
    std::map<std::uint64_t, int> cells;
    if (options.storyboard_path.empty()) {
        return cells;
    }
    const std::uint64_t n = static_cast<std::uint64_t>(range_frames);
    const std::uint64_t count = static_cast<std::uint64_t>(options.board_frames);
    for (std::uint64_t i = 0; i < count; ++i) {
        cells[range_first + (2 * i + 1) * n / (2 * count)] = static_cast<int>(i);
    }
    return cells;
}

// What the capture asks of the show's frames: which grid frames are stills
// or storyboard cells, which moments lie off the grid, and the last grid
// frame any of them needs.
struct Wanted {
    std::map<std::uint64_t, int> cells;
    std::map<std::uint64_t, bool> stills;
    std::vector<std::uint32_t> off_grid;   // ascending, no time twice
    std::uint64_t last = 0;
};

static Wanted wanted_frames(const Options& options, const schedule::Range& range, const Plan& plan, bool streams)
{
    const int fps = options.fps;
    Wanted w;
    w.cells = board_cells(options, range.first, plan.range_frames);
    if (streams) {
        w.last = range.end - 1;
    }
    for (const auto& cell : w.cells) {
        w.last = std::max(w.last, cell.first);
    }
    for (std::uint32_t t : options.frame_times) {
        const std::uint64_t k = first_frame_at_or_after(t, fps);
        if (schedule::on_grid(t, fps)) {
            w.stills[k] = true;
            w.last = std::max(w.last, k);
        } else {
            w.off_grid.push_back(t);
            w.last = std::max(w.last, k - 1);
        }
    }
    if (plan.until_show_ends) {
        // The first frame past the end: the outro ends the process on it.
        w.last = schedule::frame_past_end(fps);
    }
    std::sort(w.off_grid.begin(), w.off_grid.end());
    w.off_grid.erase(std::unique(w.off_grid.begin(), w.off_grid.end()), w.off_grid.end());
    return w;
}

bool make_plan(const Options& options, Plan& plan, std::string& error)
{
    const schedule::Range range = schedule::frames_between(options.from_ms, options.to_ms, options.fps);
    const bool streams = !options.sequence_dir.empty() || !options.video_path.empty();
    plan = Plan();
    plan.range_frames = static_cast<long>(range.end - range.first);
    plan.until_show_ends = streams && options.to_ms == schedule::show_length_ms;
    error = range_fault(options, plan, streams, !options.storyboard_path.empty());
    if (!error.empty()) {
        return false;
    }
    const Wanted w = wanted_frames(options, range, plan, streams);
    plan.last_grid_frame = w.last;
    plan.moments = w.off_grid;
    // The player's frames, each annotated with what the capture makes of it.
    schedule::for_each_frame(w.last, w.off_grid, options.fps, [&](const schedule::Frame& played) {
        PlannedFrame frame;
        frame.time_ms = played.time_ms;
        const std::uint64_t k = played.index;
        frame.still = !played.on_grid || w.stills.count(k) != 0;
        frame.off_grid = !played.on_grid;
        if (played.on_grid && streams && k >= range.first && k < range.end) {
            frame.range_index = static_cast<long>(k - range.first);
        }
        const auto cell = w.cells.find(k);
        if (played.on_grid && cell != w.cells.end()) {
            frame.board_cell = cell->second;
        }
        frame.scene = static_cast<int>(&scene_at(static_cast<float>(frame.time_ms)) - show_scenes);
        plan.frames.push_back(frame);
    });
    return true;
}

static const double worth_another_process = 1.05;
// What handing a frame on costs beside drawing it, in ms per million
// pixels: mostly the encoder's (x264 at its default preset takes about 6 ms
// of one core for a 640x480 frame), the same in every scene.
static const double output_ms_per_megapixel = 20.0;

// A frame played before a process's first picture mostly runs its idle
// call alone (lead_in.h): measured at about 0.06 ms a frame over a whole
// show, against 0.2 to 2.3 ms drawn into one pixel. The scenes whose
// display routine must run cost what a frame into one pixel does.
static const double idle_only_ms = 0.06;
// A process's own start-up (the GL context, the images): with the lead-in
// this cheap, what another process costs most.
static const double process_start_ms = 300.0;

static double lead_in_frame_cost(int scene, double pixels)
{
    return display_keeps_state(scene) ? known_frame_cost(frame_kind(scene, false), pixels) : idle_only_ms;
}

// Each frame's cost, and what playing the frames before it into one pixel
// costs (lead_in[i], for a process that starts at frame i).
struct Costs {
    std::vector<double> frame;
    std::vector<double> lead_in;
};

// Cuts from the first whole frame where each stretch, with the lead-in its
// process plays first, costs at most `budget`. False if that takes more
// than `count` stretches.
static bool cut_within(const Plan& plan, const Costs& costs, long first_whole, double budget, int count,
                       std::vector<Segment>& segments)
{
    const long size = static_cast<long>(plan.frames.size());
    segments.clear();
    long first = first_whole;
    long last_whole = -1;
    double spent = costs.lead_in[static_cast<std::size_t>(first)];
    for (long i = first_whole; i < size; ++i) {
        const double cost = costs.frame[static_cast<std::size_t>(i)];
        // A stretch starts and ends on a whole frame; going on as far as the
        // budget allows is never worse, since a later start only swaps a
        // whole frame for the same frame drawn into one pixel.
        if (plan.frames[static_cast<std::size_t>(i)].whole() && last_whole >= first && spent + cost > budget) {
            segments.push_back({first, last_whole + 1});
            if (static_cast<int>(segments.size()) == count) {
                return false;
            }
            first = i;
            spent = costs.lead_in[static_cast<std::size_t>(i)];
        }
        spent += cost;
        if (plan.frames[static_cast<std::size_t>(i)].whole()) {
            last_whole = i;
        }
    }
    // The last runs on to the plan's end, where a capture to the end of the
    // show lets the outro end it.
    segments.push_back({first, plan.until_show_ends ? size : last_whole + 1});
    return true;
}

// Cut into `count` stretches that end together: each process's lead-in and
// its own frames cost about the same. Where fewer stretches end as soon
// (a late start costs more lead-in than it saves), the frames are cut
// into `count` of equal cost of their own.
static std::vector<Segment> cut_plan(const Plan& plan, int count, const Costs& costs, long first_whole)
{
    const long size = static_cast<long>(plan.frames.size());
    double own = 0.0;
    for (long i = first_whole; i < size; ++i) {
        own += costs.frame[static_cast<std::size_t>(i)];
    }
    double low = 0.0;
    // Enough for one process, with room for the sums' rounding.
    double high = (costs.lead_in[static_cast<std::size_t>(first_whole)] + own) * 1.001 + 1.0;
    std::vector<Segment> best;
    std::vector<Segment> trial;
    cut_within(plan, costs, first_whole, high, count, best);
    // To a millionth of the budget: far finer than the costs are known.
    while (high - low > high * 1e-6) {
        const double middle = (low + high) / 2.0;
        if (cut_within(plan, costs, first_whole, middle, count, trial)) {
            high = middle;
            best = trial;
        } else {
            low = middle;
        }
    }
    if (static_cast<int>(best.size()) == count) {
        return best;
    }
    std::vector<Segment> segments;
    const double share = own / count;
    Segment current{first_whole, size};
    long last_whole = -1;
    double spent = 0.0;
    for (long i = first_whole; i < size; ++i) {
        const PlannedFrame& f = plan.frames[static_cast<std::size_t>(i)];
        if (f.whole() && spent >= share && static_cast<int>(segments.size()) + 1 < count && last_whole >= 0) {
            segments.push_back({current.first, last_whole + 1});
            current.first = i;
            spent = 0.0;
        }
        spent += costs.frame[static_cast<std::size_t>(i)];
        if (f.whole()) {
            last_whole = i;
        }
    }
    segments.push_back({current.first, plan.until_show_ends ? size : last_whole + 1});
    return segments;
}

std::vector<Segment> split_plan(const Plan& plan, int count, double pixels, bool exactly)
{
    const long size = static_cast<long>(plan.frames.size());
    long first_whole = -1;
    long whole_frames = 0;
    Costs costs;
    costs.frame.resize(static_cast<std::size_t>(size));
    costs.lead_in.assign(static_cast<std::size_t>(size) + 1, 0.0);
    for (long i = 0; i < size; ++i) {
        const PlannedFrame& f = plan.frames[static_cast<std::size_t>(i)];
        if (f.whole()) {
            first_whole = first_whole < 0 ? i : first_whole;
            ++whole_frames;
        }
        // A frame not shown costs what it does in a lead-in, wherever it is.
        costs.frame[static_cast<std::size_t>(i)] =
            f.whole() ? known_frame_cost(frame_kind(f.scene, true), pixels) +
                            (f.range_index >= 0 ? output_ms_per_megapixel * pixels / 1e6 : 0.0)
                      : lead_in_frame_cost(f.scene, pixels);
        costs.lead_in[static_cast<std::size_t>(i) + 1] =
            costs.lead_in[static_cast<std::size_t>(i)] + lead_in_frame_cost(f.scene, pixels);
    }
    if (first_whole < 0) {
        return {Segment{size, size}};
    }
    // The fewest segments that end within a twentieth of the soonest: one
    // ends when the slowest does (its lead-in and its own frames), or when
    // `count` processors have got through all of them, whichever is later.
    // A process more costs its start-up and its lead-in: it must pay.
    std::vector<std::vector<Segment>> choices;
    std::vector<double> times;
    for (int n = 1; n <= std::min<long>(count, whole_frames); ++n) {
        choices.push_back(cut_plan(plan, n, costs, first_whole));
        double slowest = 0.0;
        double all = 0.0;
        for (const Segment& s : choices.back()) {
            double own = process_start_ms + costs.lead_in[static_cast<std::size_t>(s.first)];
            for (long i = s.first; i < s.end; ++i) {
                own += costs.frame[static_cast<std::size_t>(i)];
            }
            slowest = std::max(slowest, own);
            all += own;
        }
        times.push_back(std::max(slowest, all / count));
    }
    const double soonest = *std::min_element(times.begin(), times.end());
    std::size_t chosen = exactly ? choices.size() - 1 : 0;
    while (!exactly && times[chosen] > soonest * worth_another_process) {
        ++chosen;
    }
    return choices[chosen];
}

std::vector<Segment> cut_at_moments(const Plan& plan, const std::vector<Segment>& segments)
{
    std::vector<Segment> pieces;
    for (const Segment& s : segments) {
        long first = s.first;
        for (long i = s.first; i < s.end; ++i) {
            if (first < 0 && plan.frames[static_cast<std::size_t>(i)].whole()) {
                first = i;   // the next piece starts on its first whole frame
            }
            if (first >= 0 && plan.frames[static_cast<std::size_t>(i)].off_grid && i + 1 < s.end) {
                pieces.push_back({first, i + 1});
                first = -1;
            }
        }
        if (first >= 0) {
            pieces.push_back({first, s.end});
        }
    }
    return pieces;
}

KindCounts kinds_in(const Plan& plan, const Segment& segment, bool with_lead_in)
{
    KindCounts counts{};
    for (long i = with_lead_in ? 0 : segment.first; i < segment.end; ++i) {
        const PlannedFrame& f = plan.frames[static_cast<std::size_t>(i)];
        if (i < segment.first && f.off_grid) {
            continue;   // a lead-in leaves the moments out
        }
        ++counts[static_cast<std::size_t>(frame_kind(f.scene, i >= segment.first && f.whole()))];
    }
    return counts;
}

}  // namespace capture
