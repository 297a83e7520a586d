// The offscreen GL context: EGL on Mesa's surfaceless platform with a
// pbuffer (egl_context.h), a real compatibility-profile context with no X
// server. Built with OSTREL_FIXED_GL (for hosts drawn through the
// fixed-function layer) it is an OpenGL ES 3.0 context instead, with the
// layer started on it.
#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "hosts/headless/egl_context.h"
#include "hosts/headless/offscreen_host.h"
#ifdef OSTREL_FIXED_GL
#include "platform/fixed_gl/fixed_gl.h"
#endif

namespace offscreen {

#ifdef OSTREL_FIXED_GL
static const egl_context::Api api = egl_context::Api::es3;
#else
static const egl_context::Api api = egl_context::Api::compatibility;
#endif

static bool is_open = false;
static int surface_width = 0;
static int surface_height = 0;

bool open(int w, int h)
{
    if (!egl_context::open(api, w, h)) {
        return false;
    }
    is_open = true;
#ifdef OSTREL_FIXED_GL
    std::string error;
    if (!fixed_gl::start(fixed_gl::linked_gles3(), error)) {
        std::fprintf(stderr, "the fixed-function GL layer cannot start: %s\n", error.c_str());
        return false;
    }
#endif
    surface_width = w;
    surface_height = h;
    glViewport(0, 0, w, h);
    return true;
}

void close()
{
    if (is_open) {
#ifdef OSTREL_FIXED_GL
        fixed_gl::stop();
#endif
        egl_context::close();
    }
    is_open = false;
}

int width() { return surface_width; }
int height() { return surface_height; }

std::vector<std::uint8_t> read_pixels()
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(surface_width) * surface_height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, surface_width, surface_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL reads bottom row first; callers want the picture the right way up.
    const std::size_t row = static_cast<std::size_t>(surface_width) * 4;
    std::vector<std::uint8_t> line(row);
    for (int y = 0; y < surface_height / 2; ++y) {
        std::uint8_t* top = rgba.data() + row * y;
        std::uint8_t* bottom = rgba.data() + row * (surface_height - 1 - y);
        std::memcpy(line.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, line.data(), row);
    }
    return rgba;
}

void read_bgra(std::vector<std::uint8_t>& pixels)
{
    pixels.resize(static_cast<std::size_t>(surface_width) * surface_height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
#ifdef OSTREL_FIXED_GL
    // OpenGL ES reads RGBA only: the red and blue of each pixel change places.
    glReadPixels(0, 0, surface_width, surface_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        std::swap(pixels[i], pixels[i + 2]);
    }
#else
    glReadPixels(0, 0, surface_width, surface_height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
#endif
}

void swap_buffers()
{
#ifdef OSTREL_FIXED_GL
    fixed_gl::finish_batch();
#endif
    egl_context::swap_buffers();
}

}  // namespace offscreen
