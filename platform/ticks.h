// The millisecond tick counter that the clock reads: monotonic, unsigned
// 32 bits. Each host supplies it (the program a real clock, the offscreen
// host a virtual one).
#pragma once

#include <cstdint>

std::uint32_t tick_count();
