// The headless player: the show played offscreen on a virtual clock, frame
// by frame at exact times however slowly, by the program's own start-up,
// frame driver and scenes, along the frame schedule (hosts/frame_schedule.h).
// Every tool that plays the show without a window (capture, soak, bench) is
// a caller of it; a caller may have some frames drawn into one pixel only,
// or only their idle call run, where it wants the show's state and not the
// picture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hosts/frame_schedule.h"

namespace player {

// What the player opens: the surface, and where the show's images are.
struct OpenSettings {
    int width = 640;   // 4:3, the shape of the projection
    int height = 480;
    std::string show_dir;   // the show's images; empty: the current directory
};

// What it plays: which frames, on which grid.
struct PlaySettings {
    int fps = 60;
    // Grid frames 0 to last_frame are played, in order; to_show_end stands
    // for last_frame_of_show.
    std::uint64_t last_frame = schedule::to_show_end;
    // Moments off the grid, each played as one extra frame at exactly that
    // time (schedule::for_each_frame).
    std::vector<std::uint32_t> moments;
};

// Called with each frame before it is played; absent: every frame is whole.
using Choose = std::function<schedule::Draw(const schedule::Frame&)>;
// Called inside the show's buffer swap of each whole frame, with the
// finished frame still in the back buffer (read it with frame_pixels).
using OnFrame = std::function<void(const schedule::Frame&)>;

// Makes the offscreen context of the given size and has the images read
// from the show folder; the process's current directory is left alone.
// False with a message if either fails.
bool open(const OpenSettings& settings, std::string& error);
// The program's start-up at virtual tick 0: render state, the images (and
// their messages), the callbacks and the zero of the clock. play calls it
// if nobody has.
void start();
// Plays the frames of the settings from the zero of the clock. The frame past
// the end, if it is played, ends the process as it ends the program.
void play(const PlaySettings& settings, const OnFrame& on_frame, const Choose& choose = nullptr);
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
