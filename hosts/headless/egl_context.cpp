// The surfaceless EGL context of the headless host and the layer's tests.
#include "hosts/headless/egl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace egl_context {

// Keeps one surfaceless EGL context at a time in these three handles. open builds the display,
// pbuffer and context in that order through make, and when any step fails, close releases whatever
// was already made. close unbinds, destroys and terminates, then resets all three handles so a
// later open starts fresh.
static EGLDisplay display = EGL_NO_DISPLAY;
static EGLSurface surface = EGL_NO_SURFACE;
static EGLContext context = EGL_NO_CONTEXT;

static bool make(Api api, int width, int height)
{
    auto get_platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (get_platform_display == nullptr) {
        return false;
    }
    // The surfaceless display is reached through the EXT entry point looked up above; if that is
    // absent, nothing has been created yet.
    display = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        // Reset so close skips eglTerminate on a display that never initialised.
        display = EGL_NO_DISPLAY;
        return false;
    }
    const bool es = api == Api::es3;
    if (!eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
        return false;
    }
    const EGLint config_attributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8,
        EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Only the first matching config is taken; a count of 0 means none matches.
    if (!eglChooseConfig(display, config_attributes, &config, 1, &count) || count < 1) {
        return false;
    }
    const EGLint surface_attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, surface_attributes);
    if (surface == EGL_NO_SURFACE) {
        return false;
    }
    const EGLint es3_attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    const EGLint compatibility_attributes[] = {EGL_NONE};
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, es ? es3_attributes : compatibility_attributes);
    // A context that is made but cannot be made current stays in the handle, and close, called
    // from open, destroys it.
    return context != EGL_NO_CONTEXT && eglMakeCurrent(display, surface, surface, context);
}

bool open(Api api, int width, int height)
{
    if (make(api, width, height)) {
        return true;
    }
    close();
    return false;
}

void close()
{
    if (display != EGL_NO_DISPLAY) {
        // Unbind first so the context and surface are no longer current when they are destroyed.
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

void swap_buffers() { eglSwapBuffers(display, surface); }

}  // namespace egl_context
