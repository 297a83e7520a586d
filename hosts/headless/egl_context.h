// A GL context without a window or an X server: EGL on Mesa's surfaceless
// platform with an RGBA8, depth-24, stencil-8 pbuffer. The offscreen host
// draws the show on one; the fixed-function layer's tests draw on one of
// each kind in turn.
#pragma once

namespace egl_context {

enum class Api {
    compatibility,   // desktop OpenGL with the fixed-function pipeline
    es3,             // OpenGL ES 3.0, what the fixed-function layer draws on
};

// Makes a context of the given kind with a pbuffer of the given size and
// makes it current. False if no such context can be had (nothing is left
// open then). One at a time: close the last before opening another.
bool open(Api api, int width, int height);
// Releases the context, the pbuffer and the display; nothing if none is open.
void close();
// Shows the back buffer (for a pbuffer: ends the frame).
void swap_buffers();

}  // namespace egl_context
