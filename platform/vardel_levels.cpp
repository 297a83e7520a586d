// The texture library's own mipmap levels, made on the CPU and uploaded one
// by one.
#include <GL/gl.h>

#include <cstddef>

#include "platform/vardel_levels.h"

namespace vardel {

// The next level of a mipmap chain: each texel the rounded mean of the 2 x 2
// texels it covers in the larger level (of the one row or column there, where
// that level is a single texel high or wide; odd sizes round down, as GL's do).
// Made here rather than by GL_GENERATE_MIPMAP, which on Mesa's software
// renderer costs several times the decoding of the image.
static void halve(const png_byte* source, png_uint_32 width, png_uint_32 height, png_byte* target)
{
    const png_uint_32 half_width = width > 1 ? width / 2 : 1;
    const png_uint_32 half_height = height > 1 ? height / 2 : 1;
    const std::size_t row = std::size_t{width} * 4;
    for (png_uint_32 y = 0; y < half_height; ++y) {
        const png_byte* top = source + row * (height > 1 ? 2 * y : 0);
        const png_byte* bottom = top + (height > 1 ? row : 0);
        png_byte* out = target + std::size_t{half_width} * 4 * y;
        for (png_uint_32 x = 0; x < half_width; ++x) {
            const std::size_t left = std::size_t{width > 1 ? 2 * x : 0} * 4;
            const std::size_t right = left + (width > 1 ? 4 : 0);
            for (int c = 0; c < 4; ++c) {
                const unsigned sum = top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c];
                out[std::size_t{x} * 4 + c] = static_cast<png_byte>((sum + 2) / 4);
            }
        }
    }
}

void upload_levels(const png_byte* image, std::vector<png_byte>& level, std::vector<png_byte>& scratch,
                   png_uint_32 width, png_uint_32 height)
{
    // The smaller levels take turns in the two buffers, whose room is
    // already reserved, so nothing is allocated here.
    const png_byte* pixels = image;
    for (GLint n = 0;; ++n) {
        glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        if (width == 1 && height == 1) {
            return;
        }
        const png_uint_32 half_width = width > 1 ? width / 2 : 1;
        const png_uint_32 half_height = height > 1 ? height / 2 : 1;
        scratch.resize(std::size_t{half_width} * half_height * 4);
        halve(pixels, width, height, scratch.data());
        level.swap(scratch);
        pixels = level.data();
        width = half_width;
        height = half_height;
    }
}

}  // namespace vardel
