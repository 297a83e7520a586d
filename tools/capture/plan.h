// Which frames a capture draws and what becomes of each. Every frame of the
// FPS grid is drawn from the start of the show up to the last one needed
// (the scenes build on the frames before them); a requested moment that falls
// between two grid frames is drawn as one extra frame at exactly that time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/capture/options.h"
#include "tools/capture/progress.h"

namespace capture {

struct PlannedFrame {
    std::uint32_t time_ms = 0;
    bool still = false;          // written as a --frame picture
    long range_index = -1;       // its place in the sequence and video, or -1
    int board_cell = -1;         // its storyboard cell, or -1
    int scene = 0;               // 0 intro ... 7 outro
    // A moment between two grid frames: its idle call moves the show's
    // state on by a step that a run without it does not take, so nothing
    // drawn after it in the same process may depend on it (cut_at_moments).
    bool off_grid = false;

    // Drawn whole for what it shows; every other frame is drawn into one
    // pixel, only for the state it leaves to the frames after it.
    bool whole() const { return still || range_index >= 0 || board_cell >= 0; }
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

// A stretch of the plan's frames, [first, end), drawn by one process, which
// first runs every grid frame before it drawn into one pixel.
struct Segment {
    long first = 0;
    long end = 0;
};

// Up to `count` segments from the first whole frame to the end of the plan,
// of about equal cost by what each scene's frames cost at `pixels` a frame,
// each ending at its last whole frame (the last runs on to the end of the
// plan). Unless `exactly`, fewer when the frames each added segment must
// play into one pixel before its start would cost more than it saves.
std::vector<Segment> split_plan(const Plan& plan, int count, double pixels, bool exactly);

// The segments cut after every moment off the grid, so that each such
// moment is the last frame its process plays, and a process's lead-in
// leaves the moments out: a still then comes out the same whatever else
// the run asks for, and with any number of processes.
std::vector<Segment> cut_at_moments(const Plan& plan, const std::vector<Segment>& segments);

// How many frames of each kind the process drawing `segment` plays: with
// the lead-in it plays into one pixel first, or only its own.
KindCounts kinds_in(const Plan& plan, const Segment& segment, bool with_lead_in);

}  // namespace capture
