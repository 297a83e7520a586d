// Writes small PNG files of any colour type, bit depth and interlacing for
// the tests, with libpng's full API (the simplified one writes only some).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Rgba {
    std::uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// colour_type and bit_depth as libpng names them (PNG_COLOR_TYPE_RGB, 8...).
// For palette images the colours are gathered into a palette (with tRNS
// where any alpha is below 255). 16-bit samples repeat the 8-bit value in
// both bytes, so they read back as the same 8-bit value.
bool write_png(const std::string& path, int width, int height, int colour_type, int bit_depth,
               bool interlaced, const std::function<Rgba(int x, int y)>& colour_at);

// A PNG's bytes with a hand-made header: the signature and an IHDR chunk
// with a correct CRC, claiming the given size, then a few bytes of IDAT and
// IEND. For files whose header alone is the point.
std::vector<std::uint8_t> png_with_header(std::uint32_t width, std::uint32_t height);

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> read_bytes(const std::string& path);
