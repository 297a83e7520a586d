// How far a capture has got: a bar redrawn in place on a terminal, a
// one-line summary at the end.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace capture {

struct Progress {
    long total = 0;               // frames the capture will draw
    long done = 0;
    std::uint32_t show_ms = 0;    // show time of the last frame drawn
    bool bar = false;             // redraw a bar on standard error
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point last_drawn;
};

void progress_begin(Progress& progress, long total, bool bar);
// One more frame drawn, at the given show time.
void progress_step(Progress& progress, std::uint32_t show_ms);
// Clears the bar; returns the summary ("13501 frames in 3:12 ...").
std::string progress_end(Progress& progress);

// The bar's text after `seconds` of wall time.
std::string progress_bar_text(const Progress& progress, double seconds);

}  // namespace capture
