// The fixed-function GL layer as a host sees it. The show itself calls the
// GL 1.x functions of platform/fixed_gl/include/GL/gl.h; a host starts the
// layer once its OpenGL ES 3.0 (or WebGL 2) context is current, and ends
// every frame through it.
#pragma once

#include <string>

#include "platform/fixed_gl/gles3.h"

namespace fixed_gl {

// Builds the layer's shader program and buffers on the current context and
// resets the GL 1.x state to its defaults. False, with the compiler's or
// linker's message, if the program cannot be made.
bool start(const Gles3& gl, std::string& error);

// Releases what start made; the context must still be current.
void stop();

// Draws the immediate-mode vertices still held back for batching. Every GL
// call of the layer that needs them drawn does this itself; a host calls it
// before a swap.
void finish_batch();

// Sets the framebuffer's alpha to 1 everywhere and leaves its colour and
// every state the show can see as they were. A browser composites a canvas
// with the page through its alpha, which the show uses only for blending.
void make_opaque();

}  // namespace fixed_gl
