// How far apart two pictures are, on the RGB channels only (alpha never
// reaches the screen), on the 0-255 scale.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace fixed_gl_test {

struct Difference {
    double rmse = 0.0;
    int largest = 0;
    double share_off = 0.0;   // of pixels off by more than off_by in any channel
};

// Smaller differences come from rounding alone (a colour interpolated to
// exactly half a level, say); larger ones where an edge pixel is covered by
// a different primitive.
const int off_by = 3;

// Pixels of `channels` bytes (3 or 4); the first three are compared.
inline Difference rgb_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                                 std::size_t channels)
{
    Difference d;
    double sum = 0.0;
    std::size_t count = 0;
    std::size_t pixels = 0;
    std::size_t off = 0;
    for (std::size_t i = 0; i + channels <= a.size() && i + channels <= b.size(); i += channels) {
        int pixel_largest = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            const int delta = std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c]));
            sum += static_cast<double>(delta) * delta;
            pixel_largest = std::max(pixel_largest, delta);
            ++count;
        }
        d.largest = std::max(d.largest, pixel_largest);
        off += pixel_largest > off_by ? 1 : 0;
        ++pixels;
    }
    d.rmse = count == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(count));
    d.share_off = pixels == 0 ? 0.0 : static_cast<double>(off) / static_cast<double>(pixels);
    return d;
}

inline int distinct_colours(const std::vector<std::uint8_t>& pixels, std::size_t channels)
{
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + channels <= pixels.size(); i += channels) {
        colours.insert(static_cast<std::uint32_t>(pixels[i]) << 16 | static_cast<std::uint32_t>(pixels[i + 1]) << 8 |
                       pixels[i + 2]);
    }
    return static_cast<int>(colours.size());
}

}  // namespace fixed_gl_test
