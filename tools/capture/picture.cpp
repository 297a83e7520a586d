/*
 * Converts framebuffer reads into tightly packed RGB Pictures, places a picture on a black frame
 * or resamples it by box averaging, and moves pictures to and from PNG through libpng's simplified
 * API. A PNG is always encoded in memory first and then handed to write_whole_file, so writing
 * follows output_file.h's whole-or-absent rule.
 */
#include "tools/capture/picture.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/capture/output_file.h"

namespace capture {

Picture picture_from_rgba(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    // `rgba` must hold at least width × height × 4 bytes; every fourth byte, the alpha, is
    // dropped.
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    picture.rgb.resize(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
        picture.rgb[i * 3 + 0] = rgba[i * 4 + 0];
        picture.rgb[i * 3 + 1] = rgba[i * 4 + 1];
        picture.rgb[i * 3 + 2] = rgba[i * 4 + 2];
    }
    return picture;
}

void picture_from_bgra_bottom_up(const std::vector<std::uint8_t>& bgra, int width, int height, Picture& picture)
{
    picture.width = width;
    picture.height = height;
    const std::size_t row_pixels = static_cast<std::size_t>(width);
    // resize keeps the vector's storage when its capacity suffices, so passing the same Picture
    // every frame avoids reallocating.
    picture.rgb.resize(row_pixels * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        // Output row y is read from input row height-1-y, so with a height of 480, row 0 comes
        // from row 479. Bytes 0 and 2 are swapped to turn BGR into RGB.
        const std::uint8_t* from = &bgra[static_cast<std::size_t>(height - 1 - y) * row_pixels * 4];
        std::uint8_t* to = &picture.rgb[static_cast<std::size_t>(y) * row_pixels * 3];
        for (std::size_t x = 0; x < row_pixels; ++x, from += 4, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
}

Picture pad_picture(const Picture& picture, int width, int height)
{
    Picture framed;
    framed.width = width;
    framed.height = height;
    framed.rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
    // Integer halving puts an odd spare pixel on the right or bottom: a 640-wide picture in 643
    // gets 1 column left and 2 right. The offsets assume the frame is at least the picture's size.
    const int left = (width - picture.width) / 2;
    const int top = (height - picture.height) / 2;
    const std::size_t row = static_cast<std::size_t>(picture.width) * 3;
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* from = &picture.rgb[static_cast<std::size_t>(y) * row];
        std::copy(from, from + row, &framed.rgb[(static_cast<std::size_t>(top + y) * width + left) * 3]);
    }
    return framed;
}

// The source pixels [first, end) whose centres lie in target pixel i.
static void footprint(int i, int target, int source, int& first, int& end)
{
    // Centre of source pixel s is at (s + 0.5) / source of the width; it lies
    // in target pixel i when i <= (s + 0.5) * target / source < i + 1.
    first = static_cast<int>(std::ceil((static_cast<double>(i) * source) / target - 0.5));
    end = static_cast<int>(std::ceil((static_cast<double>(i + 1) * source) / target - 0.5));
    // The range is empty only when enlarging; the pixel holding the target centre is taken
    // instead. From 100 to 300, pixel i=3 gives ceil(0.5)=1 and ceil(0.833)=1, which is empty, so
    // first=floor(3.5×100/300)=1 and end=2. When shrinking from 640 to 320, i=10 gives pixels 20
    // and 21.
    if (end <= first) {
        first = static_cast<int>((static_cast<double>(i) + 0.5) * source / target);
        end = first + 1;
    }
    // Clamping keeps the range inside the source row or column when rounding strays past either
    // edge.
    if (first < 0) {
        first = 0;
    }
    if (end > source) {
        end = source;
    }
}

Picture shrink_picture(const Picture& source, int width, int height)
{
    Picture result;
    result.width = width;
    result.height = height;
    result.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        int y0 = 0;
        int y1 = 0;
        footprint(y, height, source.height, y0, y1);
        for (int x = 0; x < width; ++x) {
            int x0 = 0;
            int x1 = 0;
            footprint(x, width, source.width, x0, x1);
            unsigned sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const std::uint8_t* row = &source.rgb[(static_cast<std::size_t>(sy) * source.width + x0) * 3];
                for (int sx = x0; sx < x1; ++sx, row += 3) {
                    sum[0] += row[0];
                    sum[1] += row[1];
                    sum[2] += row[2];
                }
            }
            // The footprint always holds at least one pixel for a non-empty source, so count is
            // never zero.
            const unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            std::uint8_t* out = &result.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            for (int c = 0; c < 3; ++c) {
                // Adding count/2 rounds the mean to nearest: a sum of 5 over 2 pixels gives
                // (5+1)/2 = 3.
                out[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
            }
        }
    }
    return result;
}

bool encode_png(const Picture& picture, std::vector<std::uint8_t>& bytes, std::string& error)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    // Encoded in memory: libpng's own file writer removes the file it was
    // given when a write fails, even a device.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    bytes.resize(size);
    // A row stride of 0 tells libpng that the rows are packed, width × 3 bytes each.
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.rgb.data(), 0, nullptr)) {
        error = std::string("cannot make a PNG: ") + image.message;
        return false;
    }
    bytes.resize(size);
    return true;
}

bool write_png(const std::string& path, const Picture& picture, std::string& error, const std::string& shown)
{
    std::vector<std::uint8_t> bytes;
    return encode_png(picture, bytes, error) &&
           write_whole_file(path, shown.empty() ? path : shown, bytes.data(), bytes.size(), error);
}

bool read_png(const std::string& path, Picture& picture, std::string& error)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = "cannot read " + path + ": " + image.message;
        return false;
    }
    // The format is set after the header is read, so libpng converts whatever the file holds into
    // 8-bit RGB rows.
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    // The buffer is sized from the header before decoding, at 3 bytes a pixel with packed rows,
    // matching the stride of 0 below.
    picture.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        error = "cannot read " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace capture
