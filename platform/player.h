// The headless player: the show played offscreen on a virtual clock, frame
// by frame at exact times however slowly, by the program's own start-up,
// frame driver and scenes. Every tool that plays the show without a window
// (capture, soak, bench) is a caller of it.
//
// Frame k on the grid of F frames a second is drawn at floor(k * 1000 / F)
// whole milliseconds of show time, computed from k each time rather than by
// adding a rounded period, so the rounding never accumulates: at 60 fps the
// frames fall 16 or 17 ms apart and frame 13 500 lands on 225 000 exactly.
// Every grid frame from the start is played (the scenes build on the frames
// before them); a caller may have some drawn into one pixel only, or only
// their idle call run, where it wants the show's state and not the picture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/show_table.h"

namespace player {

constexpr int max_fps = 1000;   // above this two frames would share a millisecond
constexpr std::uint32_t show_length_ms = static_cast<std::uint32_t>(show_end);

// The show time of grid frame k, in whole milliseconds.
std::uint32_t frame_time_ms(std::uint64_t frame, int fps);
// The first grid frame whose time is at or after the given moment.
std::uint64_t first_frame_at_or_after(std::uint32_t ms, int fps);
// The last grid frame at or before the show's last moment.
std::uint64_t last_frame_of_show(int fps);
// The first grid frame past the end: the outro ends the process on it, as it
// ends the program.
std::uint64_t frame_past_end(int fps);

constexpr std::uint64_t to_show_end = ~std::uint64_t{0};

struct Settings {
    int width = 640;   // 4:3, the shape of the projection
    int height = 480;
    int fps = 60;
    std::string show_dir;   // the show's images and music; empty: the current directory
    // Grid frames 0 to last_frame are played, in order; to_show_end stands
    // for last_frame_of_show.
    std::uint64_t last_frame = to_show_end;
    // Moments off the grid, each drawn as one extra frame at exactly that
    // time between the grid frames around it (or after the last one). A
    // moment on the grid is the grid frame itself.
    std::vector<std::uint32_t> moments;
};

struct Frame {
    std::uint32_t time_ms = 0;
    std::uint64_t index = 0;   // its grid frame; for a moment, the grid frame after it
    bool on_grid = true;
};

// What becomes of one frame.
enum class Draw {
    whole,       // drawn on the whole surface, then handed to on_frame
    one_pixel,   // drawn into a one-pixel viewport and scissor box: the show's
                 // state moves exactly as on the whole surface, the rasteriser
                 // has next to nothing to do, and nobody sees it
    idle_only,   // only the idle call runs: the clock and the animation values move
    skip,        // nothing happens
};

// Called with each frame before it is played; absent: every frame is whole.
using Choose = std::function<Draw(const Frame&)>;
// Called inside the show's buffer swap of each whole frame, with the
// finished frame still in the back buffer (read it with frame_pixels).
using OnFrame = std::function<void(const Frame&)>;

// Enters the show folder and makes the offscreen context of the given size.
// False with a message if either fails.
bool open(const Settings& settings, std::string& error);
// The program's start-up at virtual tick 0: render state, the images (and
// their messages), the callbacks and the zero of the clock. play calls it
// if nobody has.
void start();
// Plays the frames of the settings from the zero of the clock. The frame past
// the end, if it is played, ends the process as it ends the program.
void play(const Settings& settings, const OnFrame& on_frame, const Choose& choose = nullptr);
// The show from its beginning again, in the same process: the clock's zero
// moves on and the intro is registered again, as start-up does. The images
// are not loaded again.
void restart();
void close();

// The back buffer as RGBA rows, top row first.
std::vector<std::uint8_t> frame_pixels();
// The back buffer in the surface's own order, the cheapest read: BGRA rows,
// bottom row first, into `pixels` (sized to fit once, then reused).
void frame_bgra(std::vector<std::uint8_t>& pixels);
int width();
int height();
// The display routine that drew the last frame.
void (*display_routine())();

}  // namespace player
