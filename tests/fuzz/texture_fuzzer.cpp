// libFuzzer target: any bytes through the texture library's decoder and
// upload. A run must never crash, leak or trip a sanitizer, whatever the
// bytes; a good image becomes a texture, which is deleted again so the GL's
// memory stays flat over millions of runs.
//
// Nearly every mutation breaks a chunk's CRC, and libpng stops at the first
// bad CRC: so every other input has its CRCs made right before loading,
// which lets the mutations reach the header checks, the transforms and the
// image data. The other half keeps its bytes as they came.
#include <GL/gl.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "hosts/headless/offscreen_host.h"
#include "platform/vardel.h"

static std::uint32_t read_u32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Rewrites the CRC of every whole chunk after the signature.
static void mend_crcs(std::vector<std::uint8_t>& png)
{
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::uint64_t end = at + 8 + std::uint64_t{read_u32(&png[at])};
        if (end + 4 > png.size()) {
            return;
        }
        const std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0, &png[at + 4], static_cast<uInt>(end - (at + 4))));
        for (int i = 0; i < 4; ++i) {
            png[end + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        }
        at = end + 4;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    static const bool context_ready = offscreen::open(16, 16);
    if (!context_ready) {
        std::abort();
    }
    std::vector<std::uint8_t> input(bytes, bytes + size);
    if (size > 0 && (bytes[size - 1] & 1) != 0) {
        mend_crcs(input);
    }
    GLuint texture = vardel::LoadTextureFromMemory(input.data(), input.size());
    if (texture != 0xFFFFFFFFu) {
        vardel::EnableTexture(texture);
        vardel::DisableTexture();
        glDeleteTextures(1, &texture);
    }
    return 0;
}
