// The layer's one shader program: GL 1.x per-vertex lighting for one light
// (positional or directional, no attenuation or spot), the front material,
// the non-local viewer, then the texture modulating the interpolated colour.
#pragma once

#include <string>

#include "platform/fixed_gl/gles3.h"

namespace fixed_gl {

// Attribute slots of the vertex layout.
enum Attribute : unsigned { attribute_position, attribute_normal, attribute_texcoord, attribute_color };

struct Program {
    unsigned id = 0;
    int mvp = -1;
    int modelview = -1;
    int normal_matrix = -1;
    int lighting = -1;
    int light_positional = -1;
    int light_position = -1;
    int half_vector = -1;
    int scene_color = -1;
    int ambient_product = -1;
    int diffuse_product = -1;
    int specular_product = -1;
    int shininess = -1;
    int texturing = -1;
    int texture = -1;
};

// False with the compiler's or linker's log.
bool build_program(const Gles3& gl, Program& program, std::string& error);

}  // namespace fixed_gl
