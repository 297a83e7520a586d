// How far a capture has got: a bar redrawn in place on a terminal, a
// one-line summary at the end. The time left comes from what each kind of
// frame costs (each scene's, drawn whole or drawn into one pixel to keep
// the show's state), measured as the run goes; a kind not yet seen is
// estimated from its known cost relative to the kinds measured so far.
// Processes drawing segments side by side are lanes: the time left is that
// of the lane with the most left to do.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/show_table.h"

namespace capture {

constexpr int frame_kinds = 2 * scene_count;

// The kind of a frame: its scene, and whether it is drawn whole.
int frame_kind(int scene, bool whole);

// What a frame of the kind costs relative to the others, as the benchmark
// measured it, for frames of the given number of pixels; only the ratios
// mean anything.
double known_frame_cost(int kind, double pixels);

using KindCounts = std::array<long, frame_kinds>;

struct Progress {
    struct Lane {
        KindCounts left{};
        std::chrono::steady_clock::time_point last;
        bool started = false;
    };
    std::vector<Lane> lanes;
    std::array<double, frame_kinds> spent{};    // seconds measured per kind
    std::array<long, frame_kinds> measured{};   // frames measured per kind
    long total = 0;               // frames the capture will draw
    long done = 0;
    std::uint32_t show_ms = 0;    // the latest show time drawn
    bool bar = false;             // redraw a bar on standard error
    // Without a bar: a line on standard error at each tenth of the frames,
    // led by this label ("part 3/8"), for a scheduler's log; empty: none.
    std::string label;
    long lead_in = 0;   // frames played before the first shown, left out of the tenths
    int tenths_said = 0;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point last_drawn;
};

// One entry per lane: how many frames of each kind it will draw.
void progress_begin(Progress& progress, const std::vector<KindCounts>& lanes, bool bar);
// A frame of the given kind drawn by a lane, at the given show time.
void progress_step(Progress& progress, int lane, int kind, std::uint32_t show_ms);
// Clears the bar; returns the summary ("13501 frames drawn in ...").
std::string progress_end(Progress& progress);

// Seconds left by the costs measured so far; negative while nothing is.
double progress_seconds_left(const Progress& progress);
// The bar's text after `seconds` of wall time.
std::string progress_bar_text(const Progress& progress, double seconds);

}  // namespace capture
