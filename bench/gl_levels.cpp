// The texture library's levels as it made them before it made its own: only
// level 0 is uploaded and GL makes the rest (GL_GENERATE_MIPMAP). Linked into
// ostrel-bench-gl-mipmaps in place of platform/vardel_levels.cpp, so one
// bench run measures both ways.
#include <GL/gl.h>

#include "platform/vardel_levels.h"

namespace vardel {

void upload_levels(const png_byte* image, std::vector<png_byte>&, std::vector<png_byte>&, png_uint_32 width,
                   png_uint_32 height)
{
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image);
}

}  // namespace vardel
