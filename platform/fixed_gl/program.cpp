#include "platform/fixed_gl/program.h"

#include <vector>

namespace fixed_gl {

static const unsigned gl_vertex_shader = 0x8B31;
static const unsigned gl_fragment_shader = 0x8B30;
static const unsigned gl_compile_status = 0x8B81;
static const unsigned gl_link_status = 0x8B82;
static const unsigned gl_info_log_length = 0x8B84;

// The GL 1.x lighting equation for one light with the default attenuation
// and spot cut-off and the non-local viewer:
//   emission + ambient * model ambient
//   + light ambient * ambient + max(n.L, 0) * light diffuse * diffuse
//   + (n.L > 0 ? max(n.h, 0)^shininess : 0) * light specular * specular
// with the normal used as given (no GL_NORMALIZE: its length scales the
// result), summed in that order and clamped per vertex. The products are
// made once on the CPU, as fixed-function implementations do.
static const char* const vertex_source = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_texcoord;
layout(location = 3) in vec4 a_color;
uniform mat4 u_mvp;
uniform mat4 u_modelview;
uniform mat3 u_normal_matrix;
uniform bool u_lighting;
uniform bool u_light_positional;
uniform vec4 u_light_position;   // eye space; a unit direction when directional
uniform vec3 u_half_vector;      // directional only
uniform vec4 u_scene_color;      // emission + ambient * model ambient; alpha: diffuse
uniform vec3 u_ambient_product;
uniform vec3 u_diffuse_product;
uniform vec3 u_specular_product;
uniform float u_shininess;
out vec4 v_color;
out vec2 v_texcoord;
void main()
{
    vec4 position = vec4(a_position, 1.0);
    gl_Position = u_mvp * position;
    v_texcoord = a_texcoord;
    if (!u_lighting) {
        v_color = clamp(a_color, 0.0, 1.0);
        return;
    }
    vec3 n = u_normal_matrix * a_normal;
    vec3 vp;
    vec3 h;
    if (u_light_positional) {
        vec4 eye = u_modelview * position;
        vp = normalize(u_light_position.xyz - eye.xyz);
        h = normalize(vp + vec3(0.0, 0.0, 1.0));
    } else {
        vp = u_light_position.xyz;
        h = u_half_vector;
    }
    float nl = dot(n, vp);
    float nh = dot(n, h);
    float diffuse = max(nl, 0.0);
    float specular = 0.0;
    if (nl > 0.0) {
        specular = u_shininess > 0.0 ? pow(max(nh, 0.0), u_shininess) : 1.0;
    }
    vec3 c = u_scene_color.rgb + u_ambient_product;
    c = diffuse * u_diffuse_product + c;
    c = specular * u_specular_product + c;
    v_color = vec4(clamp(c, 0.0, 1.0), clamp(u_scene_color.a, 0.0, 1.0));
}
)";

static const char* const fragment_source = R"(#version 300 es
precision highp float;
uniform bool u_texturing;
uniform sampler2D u_texture;
in vec4 v_color;
in vec2 v_texcoord;
out vec4 fragment;
void main()
{
    fragment = u_texturing ? v_color * texture(u_texture, v_texcoord) : v_color;
}
)";

static std::string shader_log(const Gles3& gl, unsigned shader)
{
    int length = 0;
    gl.GetShaderiv(shader, gl_info_log_length, &length);
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    gl.GetShaderInfoLog(shader, static_cast<int>(log.size()), nullptr, log.data());
    return log.data();
}

static unsigned compile(const Gles3& gl, unsigned type, const char* source, std::string& error)
{
    const unsigned shader = gl.CreateShader(type);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    int compiled = 0;
    gl.GetShaderiv(shader, gl_compile_status, &compiled);
    if (!compiled) {
        error = std::string(type == gl_vertex_shader ? "vertex" : "fragment") + " shader: " + shader_log(gl, shader);
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

bool build_program(const Gles3& gl, Program& program, std::string& error)
{
    const unsigned vertex = compile(gl, gl_vertex_shader, vertex_source, error);
    if (vertex == 0) {
        return false;
    }
    const unsigned fragment = compile(gl, gl_fragment_shader, fragment_source, error);
    if (fragment == 0) {
        gl.DeleteShader(vertex);
        return false;
    }
    const unsigned id = gl.CreateProgram();
    gl.AttachShader(id, vertex);
    gl.AttachShader(id, fragment);
    gl.LinkProgram(id);
    gl.DeleteShader(vertex);
    gl.DeleteShader(fragment);
    int linked = 0;
    gl.GetProgramiv(id, gl_link_status, &linked);
    if (!linked) {
        int length = 0;
        gl.GetProgramiv(id, gl_info_log_length, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        gl.GetProgramInfoLog(id, static_cast<int>(log.size()), nullptr, log.data());
        error = std::string("program: ") + log.data();
        gl.DeleteProgram(id);
        return false;
    }
    program.id = id;
    program.mvp = gl.GetUniformLocation(id, "u_mvp");
    program.modelview = gl.GetUniformLocation(id, "u_modelview");
    program.normal_matrix = gl.GetUniformLocation(id, "u_normal_matrix");
    program.lighting = gl.GetUniformLocation(id, "u_lighting");
    program.light_positional = gl.GetUniformLocation(id, "u_light_positional");
    program.light_position = gl.GetUniformLocation(id, "u_light_position");
    program.half_vector = gl.GetUniformLocation(id, "u_half_vector");
    program.scene_color = gl.GetUniformLocation(id, "u_scene_color");
    program.ambient_product = gl.GetUniformLocation(id, "u_ambient_product");
    program.diffuse_product = gl.GetUniformLocation(id, "u_diffuse_product");
    program.specular_product = gl.GetUniformLocation(id, "u_specular_product");
    program.shininess = gl.GetUniformLocation(id, "u_shininess");
    program.texturing = gl.GetUniformLocation(id, "u_texturing");
    program.texture = gl.GetUniformLocation(id, "u_texture");
    return true;
}

}  // namespace fixed_gl
