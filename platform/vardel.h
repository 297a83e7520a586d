// The texture library: an image file becomes a GL texture, and texturing is
// switched on with a given texture or off. The show's own code never binds a
// texture or sets a texture parameter itself.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vardel {

// Loads a PNG file (any colour type, bit depth or interlacing) as an RGBA
// texture with its top row at t = 0, mipmapped and trilinearly filtered.
// Returns 0xFFFFFFFF for a file that is missing, unreadable, not a regular
// file (a directory, a FIFO, a device), not a PNG, truncated or corrupt, or
// larger than the GL allows. Needs a current context.
std::uint32_t LoadTexture(const char* file_name);

// The same from bytes already in memory.
std::uint32_t LoadTextureFromMemory(const void* bytes, std::size_t size);

// 2-D texturing on with the given texture. The all-ones id of a failed load
// leaves texturing off, so the caller draws untextured.
void EnableTexture(std::uint32_t texture);

// 2-D texturing off.
void DisableTexture();

}  // namespace vardel
