// The layer's shader programs: GL 1.x per-vertex lighting for one light
// (positional or directional, no attenuation or spot), the front material,
// the non-local viewer, then the texture modulating the interpolated colour.
// One program per combination of the state that decides what is computed
// (lighting on or off, the light positional or directional, texturing on or
// off), as fixed-function implementations build theirs: a shader that tests
// that state at run time pays for every path on a software rasteriser, which
// runs both sides of a branch.
#pragma once

#include <string>

#include "platform/fixed_gl/gles3.h"

namespace fixed_gl {

// Attribute slots of the vertex layout.
enum Attribute : unsigned { attribute_position, attribute_normal, attribute_texcoord, attribute_color };

// What a program is specialised on, as bits.
enum Variant : unsigned { variant_lighting = 1, variant_positional = 2, variant_texturing = 4, variant_count = 8 };

// The variant for the state in force; without lighting the light's kind
// does not matter.
inline unsigned variant_for(bool lighting, bool positional, bool texturing)
{
    return (lighting ? variant_lighting | (positional ? variant_positional : 0u) : 0u) |
           (texturing ? variant_texturing : 0u);
}

// A uniform a variant does not use has location -1, which GL ignores.
struct Program {
    unsigned id = 0;
    int mvp = -1;
    int modelview = -1;
    int normal_matrix = -1;
    int light_position = -1;
    int half_vector = -1;
    int scene_color = -1;
    int ambient_product = -1;
    int diffuse_product = -1;
    int specular_product = -1;
    int shininess = -1;
    int texture = -1;
};

// False with the compiler's or linker's log.
bool build_program(const Gles3& gl, unsigned variant, Program& program, std::string& error);

}  // namespace fixed_gl
