// Real tick counter: milliseconds of the monotonic clock since the first
// read. Counting from the first read makes start_ticks exactly 0 (a float
// holds it exactly) and keeps the 32-bit count 49.7 days away from wrapping,
// however long the machine has been up.
#include "platform/ticks.h"

#include <chrono>

std::uint32_t tick_count()
{
    using clock = std::chrono::steady_clock;
    static const clock::time_point first_read = clock::now();
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - first_read);
    return static_cast<std::uint32_t>(elapsed.count());
}
