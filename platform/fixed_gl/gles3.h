// The OpenGL ES 3.0 calls the fixed-function layer draws with, as a table
// of function pointers: the layer's only dependency. Plain C types stand in
// for the GL ones, so this header mixes with neither the layer's GL/gl.h nor
// the system's GLES3/gl3.h, and a host may fill the table however it likes.
#pragma once

#include <cstddef>

namespace fixed_gl {

struct Gles3 {
    void (*ActiveTexture)(unsigned texture);
    void (*AttachShader)(unsigned program, unsigned shader);
    void (*BindAttribLocation)(unsigned program, unsigned index, const char* name);
    void (*BindBuffer)(unsigned target, unsigned buffer);
    void (*BindFramebuffer)(unsigned target, unsigned framebuffer);
    void (*BindRenderbuffer)(unsigned target, unsigned renderbuffer);
    void (*BindTexture)(unsigned target, unsigned texture);
    void (*BindVertexArray)(unsigned array);
    void (*BlendFunc)(unsigned sfactor, unsigned dfactor);
    void (*BlitFramebuffer)(int src_x0, int src_y0, int src_x1, int src_y1, int dst_x0, int dst_y0, int dst_x1,
                            int dst_y1, unsigned mask, unsigned filter);
    void (*BufferData)(unsigned target, std::ptrdiff_t size, const void* data, unsigned usage);
    // EXT_clip_control's glClipControlEXT, or nullptr where the context has
    // no such extension (linked_gles3 leaves it so: a host that finds it
    // fills it in).
    void (*ClipControl)(unsigned origin, unsigned depth);
    unsigned (*CheckFramebufferStatus)(unsigned target);
    void (*Clear)(unsigned mask);
    void (*ClearColor)(float red, float green, float blue, float alpha);
    void (*ColorMask)(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha);
    void (*CompileShader)(unsigned shader);
    unsigned (*CreateProgram)();
    unsigned (*CreateShader)(unsigned type);
    void (*DeleteBuffers)(int n, const unsigned* buffers);
    void (*DeleteFramebuffers)(int n, const unsigned* framebuffers);
    void (*DeleteProgram)(unsigned program);
    void (*DeleteRenderbuffers)(int n, const unsigned* renderbuffers);
    void (*DeleteShader)(unsigned shader);
    void (*DeleteTextures)(int n, const unsigned* textures);
    void (*DeleteVertexArrays)(int n, const unsigned* arrays);
    void (*Disable)(unsigned cap);
    void (*DrawArrays)(unsigned mode, int first, int count);
    void (*Enable)(unsigned cap);
    void (*EnableVertexAttribArray)(unsigned index);
    void (*Finish)();
    void (*Flush)();
    void (*FramebufferRenderbuffer)(unsigned target, unsigned attachment, unsigned renderbuffertarget,
                                    unsigned renderbuffer);
    void (*GenBuffers)(int n, unsigned* buffers);
    void (*GenFramebuffers)(int n, unsigned* framebuffers);
    void (*GenRenderbuffers)(int n, unsigned* renderbuffers);
    void (*GenTextures)(int n, unsigned* textures);
    void (*GenVertexArrays)(int n, unsigned* arrays);
    void (*GenerateMipmap)(unsigned target);
    unsigned (*GetError)();
    void (*GetFloatv)(unsigned pname, float* data);
    void (*GetIntegerv)(unsigned pname, int* data);
    void (*GetProgramInfoLog)(unsigned program, int size, int* length, char* log);
    void (*GetProgramiv)(unsigned program, unsigned pname, int* params);
    void (*GetShaderInfoLog)(unsigned shader, int size, int* length, char* log);
    void (*GetShaderiv)(unsigned shader, unsigned pname, int* params);
    const unsigned char* (*GetString)(unsigned name);
    int (*GetUniformLocation)(unsigned program, const char* name);
    unsigned char (*IsEnabled)(unsigned cap);
    void (*LinkProgram)(unsigned program);
    void (*PixelStorei)(unsigned pname, int param);
    void (*RenderbufferStorage)(unsigned target, unsigned internalformat, int width, int height);
    void (*ReadPixels)(int x, int y, int width, int height, unsigned format, unsigned type, void* pixels);
    void (*Scissor)(int x, int y, int width, int height);
    void (*ShaderSource)(unsigned shader, int count, const char* const* string, const int* length);
    void (*TexImage2D)(unsigned target, int level, int internalformat, int width, int height, int border,
                       unsigned format, unsigned type, const void* pixels);
    void (*TexParameteri)(unsigned target, unsigned pname, int param);
    void (*Uniform1f)(int location, float v0);
    void (*Uniform1i)(int location, int v0);
    void (*Uniform3fv)(int location, int count, const float* value);
    void (*Uniform4fv)(int location, int count, const float* value);
    void (*UniformMatrix3fv)(int location, int count, unsigned char transpose, const float* value);
    void (*UniformMatrix4fv)(int location, int count, unsigned char transpose, const float* value);
    void (*UseProgram)(unsigned program);
    void (*VertexAttribPointer)(unsigned index, int size, unsigned type, unsigned char normalized, int stride,
                                const void* pointer);
    void (*Viewport)(int x, int y, int width, int height);
};

// The table filled with the GLES 3 library the program is linked with
// (libGLESv2 natively, WebGL 2 under emscripten).
Gles3 linked_gles3();

}  // namespace fixed_gl
