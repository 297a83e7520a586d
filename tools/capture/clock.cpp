#include "tools/capture/clock.h"

namespace capture {

std::uint32_t frame_time_ms(std::uint64_t frame, int fps)
{
    return static_cast<std::uint32_t>(frame * 1000u / static_cast<std::uint64_t>(fps));
}

// floor(k * 1000 / F) >= ms exactly when k * 1000 / F >= ms (ms is whole),
// that is when k >= ms * F / 1000: the ceiling of that quotient.
std::uint64_t first_frame_at_or_after(std::uint32_t ms, int fps)
{
    const std::uint64_t scaled = static_cast<std::uint64_t>(ms) * static_cast<std::uint64_t>(fps);
    return (scaled + 999u) / 1000u;
}

}  // namespace capture
