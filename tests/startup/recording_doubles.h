#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the doubles saw, in order, and the callbacks they were handed.
extern std::vector<std::string> startup_calls;
extern std::uint32_t startup_ticks;   // what the tick counter answers
extern void (*registered_display)();
extern void (*registered_idle)();
extern void (*registered_keyboard)(unsigned char, int, int);
extern void (*registered_menu)(int);
extern void (*registered_timer)(int);
