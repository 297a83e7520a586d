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

// Mesa rasterises a window's framebuffer (a pbuffer's too) top row first
// and a framebuffer object bottom row first, so the same triangles reach its
// rasteriser as mirror images of each other, and near-ties settle the other
// way: along a cube's outline the face behind can win the depth test by the
// last bit of depth. A browser's canvas is a framebuffer object. Its host
// has the layer draw into a framebuffer of the layer's own, upside down, and
// present() turns each frame the right way up onto framebuffer 0: Mesa then
// rasterises what it does for the show in a window. Called again whenever
// the surface changes size; false if the framebuffer cannot be made. The
// show's viewport, scissor and read-backs keep GL's bottom-up meaning.
bool draw_upside_down(int width, int height);

// Ends a frame a browser shows: draws the batch, copies the frame the right
// way up onto framebuffer 0 when drawing upside down, and, when framebuffer
// 0 has alpha of its own (target_has_alpha), sets it to 1 everywhere,
// leaving every state the show can see as it was. A browser composites a
// canvas with the page through its alpha, which the show uses only for
// blending; a canvas made without alpha reads and shows as opaque whatever
// alpha is copied onto it, so for one the clear, a pass over every pixel,
// is left out.
void present(bool target_has_alpha = true);

}  // namespace fixed_gl
