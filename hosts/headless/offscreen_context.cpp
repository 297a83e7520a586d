// The offscreen GL context: EGL on Mesa's surfaceless platform with a
// pbuffer, a real compatibility-profile context with no X server. Built
// with OSTREL_FIXED_GL (for hosts drawn through the fixed-function layer)
// it is an OpenGL ES 3.0 context instead, with the layer started on it.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "hosts/headless/offscreen_host.h"
#ifdef OSTREL_FIXED_GL
#include "platform/fixed_gl/fixed_gl.h"
#endif

namespace offscreen {

#ifdef OSTREL_FIXED_GL
static const EGLenum client_api = EGL_OPENGL_ES_API;
static const EGLint renderable_type = EGL_OPENGL_ES3_BIT;
static const EGLint context_attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
#else
static const EGLenum client_api = EGL_OPENGL_API;
static const EGLint renderable_type = EGL_OPENGL_BIT;
static const EGLint context_attributes[] = {EGL_NONE};
#endif

static EGLDisplay display = EGL_NO_DISPLAY;
static EGLSurface surface = EGL_NO_SURFACE;
static EGLContext context = EGL_NO_CONTEXT;
static int surface_width = 0;
static int surface_height = 0;

bool open(int w, int h)
{
    auto get_platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (get_platform_display == nullptr) {
        return false;
    }
    display = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        return false;
    }
    if (!eglBindAPI(client_api)) {
        return false;
    }
    const EGLint config_attributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, renderable_type,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8,
        EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, config_attributes, &config, 1, &count) || count < 1) {
        return false;
    }
    const EGLint surface_attributes[] = {EGL_WIDTH, w, EGL_HEIGHT, h, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, surface_attributes);
    if (surface == EGL_NO_SURFACE) {
        return false;
    }
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attributes);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, surface, surface, context)) {
        return false;
    }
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
    if (display != EGL_NO_DISPLAY) {
#ifdef OSTREL_FIXED_GL
        fixed_gl::stop();
#endif
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context != EGL_NO_CONTEXT) {
            eglDestroyContext(display, context);
        }
        if (surface != EGL_NO_SURFACE) {
            eglDestroySurface(display, surface);
        }
        eglTerminate(display);
    }
    display = EGL_NO_DISPLAY;
    surface = EGL_NO_SURFACE;
    context = EGL_NO_CONTEXT;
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
    eglSwapBuffers(display, surface);
}

}  // namespace offscreen
