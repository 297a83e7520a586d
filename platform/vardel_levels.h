// Inside the texture library: the upload of an image's mipmap levels to the
// texture bound at the time. Kept apart so that the benchmarks can link the
// loader with GL's own level making instead (bench/gl_levels.cpp).
#pragma once

#include <png.h>

#include <vector>

namespace vardel {

// Uploads the RGBA image as level 0 of the bound 2-D texture and every
// smaller level down to 1 x 1. level and scratch hold the smaller levels in
// turn; each has room reserved for level 1, the largest of them.
void upload_levels(const png_byte* image, std::vector<png_byte>& level, std::vector<png_byte>& scratch,
                   png_uint_32 width, png_uint_32 height);

}  // namespace vardel
