// The texture library: an image file becomes a GL texture, and texturing is
// switched on with a given texture or off. The show's own code never binds a
// texture or sets a texture parameter itself.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vardel {

// The id of an image that could not be loaded.
constexpr std::uint32_t load_failed = 0xFFFFFFFFu;

// The most texels one image may have: 2048 x 2048, five times the largest
// picture of the show (1024 x 768). At four bytes a texel and a third more
// for the mipmaps, one image keeps at most 21.3 MiB of GL memory and needs
// about as much again while it loads; all nineteen keep at most 405 MiB,
// however small the files that claim more (a 1-bit image compresses a
// thousandfold).
constexpr std::uint64_t largest_image_texels = 2048u * 2048u;

// Loads a PNG file (any colour type, bit depth or interlacing) as an RGBA
// texture with its top row at t = 0, mipmapped and trilinearly filtered.
// Returns load_failed for a file that is missing, unreadable, not a regular
// file (a directory, a FIFO, a device), not a PNG, truncated or corrupt,
// larger than the GL allows or beyond largest_image_texels, or whose chunks
// before the end of its image data hold more than 64 MiB. Nothing after the
// image data is read. Needs a current context.
std::uint32_t LoadTexture(const char* file_name);

// The folder LoadTexture reads a relative file name from: the current
// directory until a host names another (the program never does; the
// headless hosts play a show folder without entering it). Empty or null:
// the current directory again. False, and the folder unchanged, if it
// cannot be opened as a folder.
bool set_image_folder(const char* folder);

// The same from bytes already in memory.
std::uint32_t LoadTextureFromMemory(const void* bytes, std::size_t size);

// 2-D texturing on with the given texture. The all-ones id of a failed load
// leaves texturing off, so the caller draws untextured.
void EnableTexture(std::uint32_t texture);

// 2-D texturing off.
void DisableTexture();

}  // namespace vardel
