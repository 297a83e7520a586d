// The millisecond tick counter that the clock reads: monotonic, unsigned
// 32 bits. Each host links its own: the program the real one in ticks.cpp,
// the headless host a virtual one the player sets, the web host the
// browser's clock or, in still mode, a virtual one.
#pragma once

#include <cstdint>

std::uint32_t tick_count();
