/*
 * Turns a variant bit set into a linked GLSL ES 3.00 program. specialised puts the version line
 * and three switch defines before the shared vertex and fragment bodies, compile builds each
 * stage, and build_program links them. build_program then records each uniform location in the
 * caller's Program and points the sampler at texture unit 0. On failure the error names the stage
 * and carries GL's log, the GL objects made so far are deleted, and the Program is left as it was.
 */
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
static const char* const vertex_source = R"(
precision highp float;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_texcoord;
layout(location = 3) in vec4 a_color;
uniform mat4 u_mvp;
#if LIGHTING
uniform mat4 u_modelview;
uniform mat3 u_normal_matrix;
uniform vec4 u_light_position;   // eye space; a unit direction when directional
uniform vec3 u_half_vector;      // directional only
uniform vec4 u_scene_color;      // emission + ambient * model ambient; alpha: diffuse
uniform vec3 u_ambient_product;
uniform vec3 u_diffuse_product;
uniform vec3 u_specular_product;
uniform float u_shininess;
#endif
out vec4 v_color;
#if TEXTURING
out vec2 v_texcoord;
#endif
void main()
{
    vec4 position = vec4(a_position, 1.0);
    gl_Position = u_mvp * position;
#if TEXTURING
    v_texcoord = a_texcoord;
#endif
#if !LIGHTING
    v_color = clamp(a_color, 0.0, 1.0);
#else
    vec3 n = u_normal_matrix * a_normal;
#if POSITIONAL
    vec4 eye = u_modelview * position;
    vec3 vp = normalize(u_light_position.xyz - eye.xyz);
    vec3 h = normalize(vp + vec3(0.0, 0.0, 1.0));
#else
    vec3 vp = u_light_position.xyz;
    vec3 h = u_half_vector;
#endif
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
#endif
}
)";

// The interpolated vertex colour is multiplied by the sample from u_texture, which build_program
// sets to unit 0; without texturing the colour passes through.
static const char* const fragment_source = R"(
precision highp float;
in vec4 v_color;
#if TEXTURING
uniform sampler2D u_texture;
in vec2 v_texcoord;
#endif
out vec4 fragment;
void main()
{
#if TEXTURING
    fragment = v_color * texture(u_texture, v_texcoord);
#else
    fragment = v_color;
#endif
}
)";

// The variant's switches, after the version line GLSL wants first.
static std::string specialised(const char* body, unsigned variant)
{
    // Each switch is defined as 0 or 1, never left out, so every #if in the bodies sees a value.
    // For example, variant 5 (lighting | texturing) gives LIGHTING 1, POSITIONAL 0, TEXTURING 1.
    std::string source = "#version 300 es\n";
    source += (variant & variant_lighting) != 0 ? "#define LIGHTING 1\n" : "#define LIGHTING 0\n";
    source += (variant & variant_positional) != 0 ? "#define POSITIONAL 1\n" : "#define POSITIONAL 0\n";
    source += (variant & variant_texturing) != 0 ? "#define TEXTURING 1\n" : "#define TEXTURING 0\n";
    return source + body;
}

static std::string shader_log(const Gles3& gl, unsigned shader)
{
    int length = 0;
    gl.GetShaderiv(shader, gl_info_log_length, &length);
    // At least one zero-filled byte is allocated, so an empty or missing log still yields a
    // terminated string, and returning log.data() stops at the first NUL.
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    gl.GetShaderInfoLog(shader, static_cast<int>(log.size()), nullptr, log.data());
    return log.data();
}

// Returns 0 on failure, a value GL never uses as a shader name. On failure the shader is deleted
// and error holds the stage name and its log.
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

bool build_program(const Gles3& gl, unsigned variant, Program& program, std::string& error)
{
    const std::string vertex_text = specialised(vertex_source, variant);
    const std::string fragment_text = specialised(fragment_source, variant);
    const unsigned vertex = compile(gl, gl_vertex_shader, vertex_text.c_str(), error);
    if (vertex == 0) {
        return false;
    }
    // The fragment stage is compiled only once the vertex stage has succeeded. If it fails, the
    // vertex shader is deleted here.
    const unsigned fragment = compile(gl, gl_fragment_shader, fragment_text.c_str(), error);
    if (fragment == 0) {
        gl.DeleteShader(vertex);
        return false;
    }
    const unsigned id = gl.CreateProgram();
    gl.AttachShader(id, vertex);
    gl.AttachShader(id, fragment);
    gl.LinkProgram(id);
    // Deleting after linking only flags the attached shaders; GL frees them with the program, so
    // the program's id is the one object to release later.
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
    // A uniform that a variant lacks or that the compiler drops gets -1. For example, the unlit
    // variants have no u_modelview.
    program.mvp = gl.GetUniformLocation(id, "u_mvp");
    program.modelview = gl.GetUniformLocation(id, "u_modelview");
    program.normal_matrix = gl.GetUniformLocation(id, "u_normal_matrix");
    program.light_position = gl.GetUniformLocation(id, "u_light_position");
    program.half_vector = gl.GetUniformLocation(id, "u_half_vector");
    program.scene_color = gl.GetUniformLocation(id, "u_scene_color");
    program.ambient_product = gl.GetUniformLocation(id, "u_ambient_product");
    program.diffuse_product = gl.GetUniformLocation(id, "u_diffuse_product");
    program.specular_product = gl.GetUniformLocation(id, "u_specular_product");
    program.shininess = gl.GetUniformLocation(id, "u_shininess");
    program.texture = gl.GetUniformLocation(id, "u_texture");
    // The sampler is set once at build time, since it never changes. As a side effect, UseProgram
    // leaves this program current.
    if (program.texture >= 0) {
        gl.UseProgram(id);
        gl.Uniform1i(program.texture, 0);
    }
    return true;
}

}  // namespace fixed_gl
