// Which frames a capture draws and what becomes of each. Every frame of the
// FPS grid is drawn from the start of the show up to the last one needed
// (the scenes build on the frames before them); a requested moment that falls
// between two grid frames is drawn as one extra frame at exactly that time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/capture/options.h"

namespace capture {

struct PlannedFrame {
    std::uint32_t time_ms = 0;
    bool still = false;          // written as a --frame picture
    long range_index = -1;       // its place in the sequence and video, or -1
    int board_cell = -1;         // its storyboard cell, or -1
};

struct Plan {
    std::vector<PlannedFrame> frames;   // ascending time, no time twice
    long range_frames = 0;              // frames in [from, to) on the grid
    // A sequence or video that runs to the end: the capture draws on past
    // the last frame it writes until the outro ends the process, as it ends
    // the program.
    bool until_show_ends = false;
    // The same frames as the player plays them.
    std::uint64_t last_grid_frame = 0;
    std::vector<std::uint32_t> moments;   // the stills off the grid
};

// False, with a message, if the range is too short for the storyboard.
bool make_plan(const Options& options, Plan& plan, std::string& error);

}  // namespace capture
