// The function table from the GLES 3 library the program links: natively
// libGLESv2 (which calls into whatever ES context is current), under
// emscripten its WebGL 2 bindings. Only this file sees the system's header.
#include <GLES3/gl3.h>

#include "platform/fixed_gl/gles3.h"

namespace fixed_gl {

// Every member of Gles3 is assigned below, so a member added to the struct must be added here too,
// or it stays uninitialised. In C++ each assignment compiles only where the system function's type
// matches the entry's plain-C signature, so the compiler checks the table against gl3.h here.
Gles3 linked_gles3()
{
    Gles3 gl;
    gl.ActiveTexture = glActiveTexture;
    gl.AttachShader = glAttachShader;
    gl.BindAttribLocation = glBindAttribLocation;
    gl.BindBuffer = glBindBuffer;
    gl.BindFramebuffer = glBindFramebuffer;
    gl.BindRenderbuffer = glBindRenderbuffer;
    gl.BindTexture = glBindTexture;
    gl.BindVertexArray = glBindVertexArray;
    gl.BlendFunc = glBlendFunc;
    gl.BlitFramebuffer = glBlitFramebuffer;
    gl.CheckFramebufferStatus = glCheckFramebufferStatus;
    gl.BufferData = glBufferData;
    // Core ES 3.0 declares no clip-control entry, so this stays null. The layer sets ClipControl
    // only after checking it is non-null. Without it, draw_upside_down keeps the negated
    // clip-space y in upload_transform. delete_framebuffer calls ClipControl only after the origin
    // was turned, which needs a non-null pointer.
    gl.ClipControl = nullptr;
    gl.Clear = glClear;
    gl.ClearColor = glClearColor;
    gl.ColorMask = glColorMask;
    gl.CompileShader = glCompileShader;
    gl.CreateProgram = glCreateProgram;
    gl.CreateShader = glCreateShader;
    gl.DeleteBuffers = glDeleteBuffers;
    gl.DeleteFramebuffers = glDeleteFramebuffers;
    gl.DeleteProgram = glDeleteProgram;
    gl.DeleteRenderbuffers = glDeleteRenderbuffers;
    gl.DeleteShader = glDeleteShader;
    gl.DeleteTextures = glDeleteTextures;
    gl.DeleteVertexArrays = glDeleteVertexArrays;
    gl.Disable = glDisable;
    gl.DrawArrays = glDrawArrays;
    gl.Enable = glEnable;
    gl.EnableVertexAttribArray = glEnableVertexAttribArray;
    gl.Finish = glFinish;
    gl.Flush = glFlush;
    gl.FramebufferRenderbuffer = glFramebufferRenderbuffer;
    gl.GenBuffers = glGenBuffers;
    gl.GenFramebuffers = glGenFramebuffers;
    gl.GenRenderbuffers = glGenRenderbuffers;
    gl.GenTextures = glGenTextures;
    gl.GenVertexArrays = glGenVertexArrays;
    gl.GenerateMipmap = glGenerateMipmap;
    gl.GetError = glGetError;
    gl.GetFloatv = glGetFloatv;
    gl.GetIntegerv = glGetIntegerv;
    gl.GetProgramInfoLog = glGetProgramInfoLog;
    gl.GetProgramiv = glGetProgramiv;
    gl.GetShaderInfoLog = glGetShaderInfoLog;
    gl.GetShaderiv = glGetShaderiv;
    gl.GetString = glGetString;
    gl.GetUniformLocation = glGetUniformLocation;
    gl.IsEnabled = glIsEnabled;
    gl.LinkProgram = glLinkProgram;
    gl.PixelStorei = glPixelStorei;
    gl.ReadPixels = glReadPixels;
    gl.RenderbufferStorage = glRenderbufferStorage;
    gl.Scissor = glScissor;
    gl.ShaderSource = glShaderSource;
    gl.TexImage2D = glTexImage2D;
    gl.TexParameteri = glTexParameteri;
    gl.Uniform1f = glUniform1f;
    gl.Uniform1i = glUniform1i;
    gl.Uniform3fv = glUniform3fv;
    gl.Uniform4fv = glUniform4fv;
    gl.UniformMatrix3fv = glUniformMatrix3fv;
    gl.UniformMatrix4fv = glUniformMatrix4fv;
    gl.UseProgram = glUseProgram;
    gl.VertexAttribPointer = glVertexAttribPointer;
    gl.Viewport = glViewport;
    // Returned by value: the table is only function pointers, and start keeps its own copy in the
    // layer's state.
    return gl;
}

}  // namespace fixed_gl
