// The capture's virtual clock. Frame k of a capture at F frames per second
// is drawn at floor(k * 1000 / F) whole milliseconds of show time, computed
// from k each time rather than by adding a rounded period, so the rounding
// never accumulates: at 60 fps the frames fall 16 or 17 ms apart and frame
// 13 500 lands on 225 000 exactly.
#pragma once

#include <cstdint>

namespace capture {

constexpr int max_fps = 1000;   // above this two frames would share a millisecond

// The show time of frame k, in whole milliseconds.
std::uint32_t frame_time_ms(std::uint64_t frame, int fps);

// The first frame whose time is at or after the given moment.
std::uint64_t first_frame_at_or_after(std::uint32_t ms, int fps);

}  // namespace capture
