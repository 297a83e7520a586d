// The program's real tick counter: it counts milliseconds from its own first
// read, so the clock's zero is exactly 0 and the 32-bit count is 49.7 days
// from wrapping however long the machine has been up.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/ticks.h"

namespace {

TEST(TickCounter, CountsMillisecondsFromItsFirstRead)
{
    // Nothing else in this program reads the counter.
    const std::uint32_t first = tick_count();
    EXPECT_EQ(first, 0u);

    std::uint32_t last = first;
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::uint32_t now = tick_count();
        EXPECT_GE(now, last + 10u) << "read " << i;   // a sleep of 10 ms moves it by 10 at least
        last = now;
    }
}

}  // namespace
