// A host for the show without a window: an offscreen GL context (EGL on
// Mesa's surfaceless platform, no X server), a virtual tick counter and the
// frame loop that GLUT runs for the program. It supplies the GLUT calls that
// the show makes inside the frame loop and the tick counter.
#pragma once

#include <cstdint>
#include <vector>

namespace offscreen {

// Creates a compatibility-profile context with an RGBA8, depth-24,
// stencil-8 pbuffer of the given size, makes it current and sets the
// viewport to all of it. False if no such context can be had.
bool open(int width, int height);
void close();
int width();
int height();

// The virtual tick counter that the show's clock reads.
void set_ticks(std::uint32_t ticks);

// One frame as GLUT runs it: the idle callback, then the display routine in
// force if a redisplay was posted.
void run_frame();

using Callback = void (*)();
Callback display_routine();
Callback idle_routine();
// How many times the show has swapped buffers.
long swap_count();
// Called inside every glutSwapBuffers, while the finished frame is still in
// the back buffer.
void on_swap(Callback hook);

// The back buffer as RGBA rows, top row first.
std::vector<std::uint8_t> read_pixels();
// The back buffer in the pbuffer's own order, the cheapest read: BGRA rows,
// bottom row first, into `pixels` (sized to fit once, then reused).
void read_bgra(std::vector<std::uint8_t>& pixels);
// Ends the frame on the pbuffer.
void swap_buffers();

}  // namespace offscreen
