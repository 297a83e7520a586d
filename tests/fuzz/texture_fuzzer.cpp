// libFuzzer target: any bytes through the texture library's decoder and
// upload. A run must never crash, leak or trip a sanitizer, whatever the
// bytes; a good image becomes a texture, which is deleted again so the GL's
// memory stays flat over millions of runs.
#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/offscreen_host.h"
#include "platform/vardel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    static const bool context_ready = offscreen::open(16, 16);
    if (!context_ready) {
        std::abort();
    }
    GLuint texture = vardel::LoadTextureFromMemory(bytes, size);
    if (texture != 0xFFFFFFFFu) {
        vardel::EnableTexture(texture);
        vardel::DisableTexture();
        glDeleteTextures(1, &texture);
    }
    return 0;
}
