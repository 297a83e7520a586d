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

// Opaque pixels that do not compress, so a file cut short is cut in its image data.
Rgba noise_colour(int x, int y);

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

// A chunk inserted right after IHDR, with its correct CRC.
void insert_chunk_after_header(std::vector<std::uint8_t>& png, const char* type,
                               const std::vector<std::uint8_t>& data);
// Flips a bit in the CRC of the first chunk of the given type; false if the
// file holds no such chunk.
bool break_chunk_crc(std::vector<std::uint8_t>& png, const char* type);
// A valid zlib stream that inflates to `mebibytes` MiB of zeros, in about a
// thousandth of that, made without compressing it all (the deflate blocks of
// one MiB, each ending in a full flush, are repeated).
std::vector<std::uint8_t> zlib_zeros(unsigned mebibytes);

// A valid black 1-bit grey PNG of side x side pixels, every row there,
// about a thousandth of its pixel count in bytes.
std::vector<std::uint8_t> black_one_bit_png(std::uint32_t side);

// Writes the PNG `png` to path with `count` chunks of the given type and
// length added before its first chunk of type `before` ("IDAT" or "IEND").
// Each chunk's data is `start` followed by zeros, which are left as a hole in
// the file, so a 2 GiB chunk takes a few KiB of disk; its CRC is right.
bool write_png_with_sparse_chunks(const std::string& path, const std::vector<std::uint8_t>& png, const char* type,
                                  const std::vector<std::uint8_t>& start, std::uint32_t length, int count,
                                  const char* before);

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> read_bytes(const std::string& path);
