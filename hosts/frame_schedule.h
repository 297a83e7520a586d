// The frame schedule of every host that plays the show on a virtual clock
// (the headless player behind capture, soak and bench, and the web page's
// still mode): which frames are played, in what order, at which show times.
//
// Frame k on the grid of F frames a second is played at floor(k * 1000 / F)
// whole milliseconds of show time, computed from k each time rather than by
// adding a rounded period, so the rounding never accumulates: at 60 fps the
// frames fall 16 or 17 ms apart and frame 13 500 lands on 225 000 exactly.
// Every grid frame from the start is played (the scenes build on the frames
// before them). A moment off the grid is played as one extra frame at
// exactly that time, between the grid frames around it.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/show_table.h"

namespace schedule {

constexpr int max_fps = 1000;   // above this two frames would share a millisecond
constexpr std::uint32_t show_length_ms = static_cast<std::uint32_t>(show_end);
// Stands for "the last grid frame of the show" where a last frame is asked.
constexpr std::uint64_t to_show_end = ~std::uint64_t{0};

// The show time of grid frame k, in whole milliseconds.
constexpr std::uint32_t frame_time_ms(std::uint64_t frame, int fps)
{
    return static_cast<std::uint32_t>(frame * 1000u / static_cast<std::uint64_t>(fps));
}

// The first grid frame whose time is at or after the given moment:
// floor(k * 1000 / F) >= ms exactly when k * 1000 / F >= ms (ms is whole),
// that is when k >= ms * F / 1000, the ceiling of that quotient.
constexpr std::uint64_t first_frame_at_or_after(std::uint32_t ms, int fps)
{
    return (static_cast<std::uint64_t>(ms) * static_cast<std::uint64_t>(fps) + 999u) / 1000u;
}

// The first grid frame past the end: the outro ends the process on it, as it
// ends the program.
constexpr std::uint64_t frame_past_end(int fps) { return first_frame_at_or_after(show_length_ms + 1, fps); }
// The last grid frame at or before the show's last moment.
constexpr std::uint64_t last_frame_of_show(int fps) { return frame_past_end(fps) - 1; }

// True when ms is the time of a grid frame.
constexpr bool on_grid(std::uint32_t ms, int fps) { return frame_time_ms(first_frame_at_or_after(ms, fps), fps) == ms; }

// The grid frames whose times fall in [from_ms, to_ms): first, and one past the last.
struct Range {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
};
constexpr Range frames_between(std::uint32_t from_ms, std::uint32_t to_ms, int fps)
{
    return Range{first_frame_at_or_after(from_ms, fps), first_frame_at_or_after(to_ms, fps)};
}

struct Frame {
    std::uint32_t time_ms = 0;
    std::uint64_t index = 0;   // its grid frame; for a moment, the grid frame after it
    bool on_grid = true;
};

// What becomes of one frame.
enum class Draw {
    whole,       // drawn on the whole surface, for what it shows
    one_pixel,   // drawn into a one-pixel viewport and scissor box: the show's
                 // state moves exactly as on the whole surface, the rasteriser
                 // has next to nothing to do, and nobody sees it
    idle_only,   // only the idle call runs: the clock and the animation values move
    skip,        // nothing happens
};

// Calls visit(Frame) for grid frames 0 to last in order, with the moments
// (ascending, no time twice) in their places: a moment between two grid
// frames before the later one, a moment on the grid as that grid frame
// alone, and moments after the last grid frame at the end.
template <typename Visit>
void for_each_frame(std::uint64_t last, const std::vector<std::uint32_t>& moments, int fps, Visit&& visit)
{
    auto moment = moments.begin();
    for (std::uint64_t k = 0; k <= last; ++k) {
        const std::uint32_t t = frame_time_ms(k, fps);
        for (; moment != moments.end() && *moment <= t; ++moment) {
            if (*moment < t) {
                visit(Frame{*moment, k, false});
            }
        }
        visit(Frame{t, k, true});
    }
    for (; moment != moments.end(); ++moment) {
        visit(Frame{*moment, last + 1, false});
    }
}

}  // namespace schedule
