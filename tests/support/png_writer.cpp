/*
 * Builds PNG files for the tests in two ways. write_png goes through libpng for well-formed images
 * of any colour type. The other helpers assemble chunks by hand, with zlib's CRC-32 and deflate,
 * for malformed, truncated or huge files. write_png_with_sparse_chunks writes gigabyte chunks as
 * unwritten holes at pwrite offsets, and crc_after_zeros supplies their CRCs without the zeros
 * ever being in memory. read_bytes and write_bytes move whole files in and out of byte vectors.
 */
#include "support/png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

Rgba noise_colour(int x, int y)
{
    // Unsigned throughout: the products overflow, which only unsigned
    // arithmetic may do.
    const unsigned h = (static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u) * 2654435761u;
    // The top three bytes of the mixed hash become red, green and blue; alpha is always opaque.
    return {static_cast<std::uint8_t>(h >> 24), static_cast<std::uint8_t>(h >> 16),
            static_cast<std::uint8_t>(h >> 8), 255};
}

bool write_png(const std::string& path, int width, int height, int colour_type, int bit_depth,
               bool interlaced, const std::function<Rgba(int, int)>& colour_at)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // No error handlers are given, so libpng's default error path longjmps to the jump buffer set
    // just below, which frees the structs and closes the file.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, bit_depth, colour_type,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);

    std::vector<Rgba> palette;
    // Builds the palette in the order colours are first met: a linear search returns an existing
    // index, and otherwise the colour is appended.
    auto palette_index = [&](const Rgba& c) {
        for (std::size_t i = 0; i < palette.size(); ++i) {
            if (palette[i] == c) {
                return static_cast<int>(i);
            }
        }
        palette.push_back(c);
        return static_cast<int>(palette.size() - 1);
    };

    // At 16 bits each 8-bit sample is written as both bytes, so a value v becomes v × 257; for
    // example 0x80 becomes 0x8080.
    const int bytes_per_sample = bit_depth == 16 ? 2 : 1;
    std::vector<std::vector<png_byte>> rows(height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba c = colour_at(x, y);
            std::vector<std::uint8_t> samples;
            switch (colour_type) {
            // Grey takes the red channel only, and grey with alpha takes red and alpha.
            case PNG_COLOR_TYPE_GRAY: samples = {c.r}; break;
            case PNG_COLOR_TYPE_GRAY_ALPHA: samples = {c.r, c.a}; break;
            case PNG_COLOR_TYPE_RGB: samples = {c.r, c.g, c.b}; break;
            case PNG_COLOR_TYPE_RGB_ALPHA: samples = {c.r, c.g, c.b, c.a}; break;
            default: samples = {static_cast<std::uint8_t>(palette_index(c))}; break;
            }
            for (std::uint8_t s : samples) {
                for (int b = 0; b < bytes_per_sample; ++b) {
                    rows[y].push_back(s);
                }
            }
        }
    }
    // The palette is complete only after every pixel has been mapped, and it must be set before
    // png_write_info writes PLTE and tRNS. tRNS gets one alpha for each entry.
    if (colour_type == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> colours;
        std::vector<png_byte> alphas;
        for (const Rgba& c : palette) {
            colours.push_back(png_color{c.r, c.g, c.b});
            alphas.push_back(c.a);
        }
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
        png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    }
    std::vector<png_bytep> row_pointers;
    // The pointers index into rows, which stays alive until the image is written.
    for (auto& row : rows) {
        row_pointers.push_back(row.data());
    }
    png_write_info(png, info);
    png_write_image(png, row_pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The result comes from fclose, so a failure to flush the last buffered bytes still reports
    // false.
    return std::fclose(file) == 0;
}

// Chunk layout: a 4-byte big-endian length, the 4-byte type, the data, then a big-endian CRC over
// the type and data. An empty IEND comes to 12 bytes.
static void append_chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    const std::uint32_t length = static_cast<std::uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(length >> shift));
    }
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size())));
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(crc >> shift));
    }
}

// The width and height go into IHDR unchecked, so claims such as 0 × 0 or 100 000 × 100 000 come
// out as written. The file is 65 bytes: the signature (8), IHDR (25), an IDAT with 8 data bytes
// (20) and IEND (12).
std::vector<std::uint8_t> png_with_header(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    for (std::uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            ihdr.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});   // 8-bit RGBA, no interlace
    append_chunk(out, "IHDR", ihdr);
    append_chunk(out, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    append_chunk(out, "IEND", {});
    return out;
}

void insert_chunk_after_header(std::vector<std::uint8_t>& png, const char* type,
                               const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> chunk;
    append_chunk(chunk, type, data);
    // That is 33 bytes: the 8-byte signature, IHDR's length and type, its 13 data bytes and its
    // CRC. png must begin with exactly that layout.
    const std::size_t after_header = 8 + 4 + 4 + 13 + 4;   // signature, then IHDR
    png.insert(png.begin() + static_cast<std::ptrdiff_t>(after_header), chunk.begin(), chunk.end());
}

// Walks the chunks from offset 8, each taking 12 bytes plus its length; in a good file IHDR sits
// at 8 with its CRC at 29, and the next chunk starts at 33. The first chunk of the given type has
// the low bit of its CRC's first byte flipped. The function returns false if no such chunk exists
// or a chunk claims more bytes than remain.
bool break_chunk_crc(std::vector<std::uint8_t>& png, const char* type)
{
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 |
                                     std::uint32_t{png[at + 2]} << 8 | png[at + 3];
        const std::size_t crc_at = at + 8 + length;
        if (crc_at + 4 > png.size()) {
            return false;
        }
        if (std::equal(type, type + 4, png.begin() + static_cast<std::ptrdiff_t>(at + 4))) {
            png[crc_at] ^= 0x01;
            return true;
        }
        at = crc_at + 4;
    }
    return false;
}

std::vector<std::uint8_t> zlib_zeros(unsigned mebibytes)
{
    const std::vector<std::uint8_t> zeros(1u << 20, 0);
    // The single deflate call relies on the whole flushed output fitting this 64 KiB buffer; the
    // resize keeps only what was written.
    std::vector<std::uint8_t> header_and_block(64 * 1024);
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    z.next_in = const_cast<Bytef*>(zeros.data());
    z.avail_in = static_cast<uInt>(zeros.size());
    z.next_out = header_and_block.data();
    z.avail_out = static_cast<uInt>(header_and_block.size());
    // A full flush leaves no reference to earlier data, so the block after
    // the 2-byte header can be repeated as it is.
    deflate(&z, Z_FULL_FLUSH);
    header_and_block.resize(header_and_block.size() - z.avail_out);
    deflateEnd(&z);

    // The 2-byte zlib header goes in once and the flushed block is repeated. With zero mebibytes
    // the result is just the header, the final block and an Adler-32 of 1.
    std::vector<std::uint8_t> out(header_and_block.begin(), header_and_block.begin() + 2);
    for (unsigned i = 0; i < mebibytes; ++i) {
        out.insert(out.end(), header_and_block.begin() + 2, header_and_block.end());
    }
    out.insert(out.end(), {0x03, 0x00});   // an empty final block
    // Adler-32 of n zeros: the low sum stays 1 and the high sum counts bytes.
    const std::uint64_t length = std::uint64_t{mebibytes} << 20;
    // For 1024 MiB, 2^30 mod 65521 is 49197, so the checksum is 49197 << 16 | 1.
    const std::uint32_t adler = static_cast<std::uint32_t>(length % 65521u) << 16 | 1u;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(adler >> shift));
    }
    return out;
}

std::vector<std::uint8_t> black_one_bit_png(std::uint32_t side)
{
    std::vector<std::uint8_t> png = png_with_header(side, side);
    // Keeps the 33 bytes up to the end of IHDR. Byte 24 is the bit depth and byte 25 the colour
    // type, and the IHDR CRC is recomputed over bytes 12 to 28 and stored at 29.
    png.resize(8 + 4 + 4 + 13 + 4);   // the signature and IHDR alone
    png[8 + 8 + 8] = 1;                // bit depth 1
    png[8 + 8 + 9] = 0;                // grey
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, png.data() + 12, 4 + 13));
    for (int i = 0; i < 4; ++i) {
        png[8 + 8 + 13 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
    // Each row: filter type 0, then the row's bits, all zero.
    std::vector<std::uint8_t> row(1 + (side + 7) / 8, 0);
    // A 16 384-side image has 2049-byte rows and about 33 MB of raw data, so rows are streamed
    // through deflate one at a time and never held whole.
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> out(64 * 1024);
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    // The extra pass at y == side feeds no input and calls Z_FINISH until the stream ends. The
    // inner loop drains output whenever the 64 KiB buffer fills.
    for (std::uint32_t y = 0; y <= side; ++y) {
        const bool last = y == side;
        z.next_in = row.data();
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        int result = Z_OK;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            data.insert(data.end(), out.begin(), out.end() - z.avail_out);
        } while (z.avail_out == 0 || (last && result != Z_STREAM_END));
    }
    deflateEnd(&z);
    append_chunk(png, "IDAT", data);
    append_chunk(png, "IEND", {});
    return png;
}

// The CRC-32 of n zero bytes following data whose CRC is crc, in steps that
// double, without reading the zeros.
static std::uint32_t crc_after_zeros(std::uint32_t crc, std::uint64_t n)
{
    // power_crc is doubled at each step by combining it with itself; each set bit of n appends
    // that block of zeros. For n = 5, one zero is taken and then four, making five. If n is 0, crc
    // comes back unchanged.
    std::uint32_t zeros_crc = 0;        // of the zeros taken so far
    std::uint64_t zeros_taken = 0;
    // The seed is the CRC-32 of a single zero byte.
    std::uint32_t power_crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>("\0"), 1));
    std::uint64_t power = 1;            // power_crc is the CRC of this many zeros
    for (; n > 0; n >>= 1) {
        if (n & 1) {
            zeros_crc = zeros_taken == 0 ? power_crc
                                         : static_cast<std::uint32_t>(crc32_combine(zeros_crc, power_crc, static_cast<z_off_t>(power)));
            zeros_taken += power;
        }
        power_crc = static_cast<std::uint32_t>(crc32_combine(power_crc, power_crc, static_cast<z_off_t>(power)));
        power *= 2;
    }
    return zeros_taken == 0 ? crc
                            : static_cast<std::uint32_t>(crc32_combine(crc, zeros_crc, static_cast<z_off_t>(zeros_taken)));
}

// Writes the value big-endian, as PNG stores lengths and CRCs.
static void put_u32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

// Repeats pwrite after short writes, advancing the buffer and the offset; a return of 0 or less
// counts as failure.
static bool pwrite_all(int fd, const std::uint8_t* bytes, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t done = pwrite(fd, bytes, size, offset);
        if (done <= 0) {
            return false;
        }
        bytes += done;
        size -= static_cast<std::size_t>(done);
        offset += done;
    }
    return true;
}

// Finds the first chunk of type before by walking the chunk lengths, then writes count chunks of
// type in front of it. Each chunk is a head of length, type and start bytes, then a gap, then its
// CRC. The gap is never written, so it is a hole that reads back as zeros and takes no disk
// blocks. In many_side_chunks, for example, each chunk moves the offset on by 1 048 588 bytes.
bool write_png_with_sparse_chunks(const std::string& path, const std::vector<std::uint8_t>& png, const char* type,
                                  const std::vector<std::uint8_t>& start, std::uint32_t length, int count,
                                  const char* before)
{
    std::size_t at = 8;
    while (at + 12 <= png.size() && !std::equal(before, before + 4, png.begin() + static_cast<std::ptrdiff_t>(at + 4))) {
        at += 12 + (std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 | std::uint32_t{png[at + 2]} << 8 |
                    png[at + 3]);
    }
    // Also keeps length - start.size() from wrapping below zero in the CRC computation.
    if (at + 12 > png.size() || start.size() > length) {
        return false;
    }
    std::vector<std::uint8_t> head(8 + start.size());
    put_u32(head.data(), length);
    std::copy(type, type + 4, head.begin() + 4);
    std::copy(start.begin(), start.end(), head.begin() + 8);
    std::uint8_t crc[4];
    put_u32(crc, crc_after_zeros(static_cast<std::uint32_t>(crc32(0, head.data() + 4, static_cast<uInt>(head.size() - 4))),
                                 length - start.size()));

    // O_TRUNC keeps a file already at path from leaving old bytes in the holes.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = pwrite_all(fd, png.data(), at, 0);
    off_t offset = static_cast<off_t>(at);
    for (int i = 0; i < count && ok; ++i) {
        ok = pwrite_all(fd, head.data(), head.size(), offset) &&
             pwrite_all(fd, crc, sizeof crc, offset + 8 + off_t{length});
        offset += 12 + off_t{length};
    }
    ok = ok && pwrite_all(fd, png.data() + at, png.size() - at, offset);
    // close runs before ok is tested, so the descriptor is closed even after a failed write.
    return close(fd) == 0 && ok;
}

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // Failures are not reported here; the odd-file makers check by reading the file back.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
