#include "tools/capture/plan.h"

#include <algorithm>
#include <map>

#include "platform/player.h"

namespace capture {

using player::first_frame_at_or_after;
using player::frame_time_ms;

bool make_plan(const Options& options, Plan& plan, std::string& error)
{
    const int fps = options.fps;
    const std::uint64_t range_first = first_frame_at_or_after(options.from_ms, fps);
    const std::uint64_t range_end = first_frame_at_or_after(options.to_ms, fps);
    const bool streams = !options.sequence_dir.empty() || !options.video_path.empty();
    const bool board = !options.storyboard_path.empty();

    plan = Plan();
    plan.range_frames = static_cast<long>(range_end - range_first);
    plan.until_show_ends = streams && options.to_ms == player::show_length_ms;
    if ((streams || board) && plan.range_frames == 0) {
        error = "no frame at " + std::to_string(fps) + " fps falls between " + format_time(options.from_ms) +
                " and " + format_time(options.to_ms);
        return false;
    }
    if (board && options.board_frames > plan.range_frames) {
        error = "the storyboard wants " + std::to_string(options.board_frames) + " frames but " +
                format_time(options.from_ms) + " to " + format_time(options.to_ms) + " at " +
                std::to_string(fps) + " fps holds only " + std::to_string(plan.range_frames);
        return false;
    }

    // Grid frames by index, then the moments off the grid by time.
    std::uint64_t last = 0;
    if (streams) {
        last = range_end - 1;
    }
    // Storyboard cells sit in the middle of equal shares of the range's
    // frames, so they are evenly spaced and never at either edge.
    std::map<std::uint64_t, int> cells;
    if (board) {
        const std::uint64_t n = static_cast<std::uint64_t>(plan.range_frames);
        const std::uint64_t count = static_cast<std::uint64_t>(options.board_frames);
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t k = range_first + (2 * i + 1) * n / (2 * count);
            cells[k] = static_cast<int>(i);
            last = std::max(last, k);
        }
    }
    std::vector<std::uint32_t> off_grid;
    std::map<std::uint64_t, bool> stills;
    for (std::uint32_t t : options.frame_times) {
        const std::uint64_t k = first_frame_at_or_after(t, fps);
        if (frame_time_ms(k, fps) == t) {
            stills[k] = true;
            last = std::max(last, k);
        } else {
            off_grid.push_back(t);
            last = std::max(last, k - 1);
        }
    }
    if (plan.until_show_ends) {
        // The first frame past the end: the outro ends the process on it.
        last = player::frame_past_end(fps);
    }
    std::sort(off_grid.begin(), off_grid.end());
    off_grid.erase(std::unique(off_grid.begin(), off_grid.end()), off_grid.end());

    plan.last_grid_frame = last;
    plan.moments = off_grid;
    auto extra = off_grid.begin();
    for (std::uint64_t k = 0; k <= last; ++k) {
        PlannedFrame frame;
        frame.time_ms = frame_time_ms(k, fps);
        while (extra != off_grid.end() && *extra < frame.time_ms) {
            PlannedFrame moment;
            moment.time_ms = *extra++;
            moment.still = true;
            plan.frames.push_back(moment);
        }
        frame.still = stills.count(k) != 0;
        if (streams && k >= range_first && k < range_end) {
            frame.range_index = static_cast<long>(k - range_first);
        }
        const auto cell = cells.find(k);
        if (cell != cells.end()) {
            frame.board_cell = cell->second;
        }
        plan.frames.push_back(frame);
    }
    // A moment after the last grid frame needed (only stills are past it).
    for (; extra != off_grid.end(); ++extra) {
        PlannedFrame moment;
        moment.time_ms = *extra;
        moment.still = true;
        plan.frames.push_back(moment);
    }
    return true;
}

}  // namespace capture
