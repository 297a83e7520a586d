// The GL 1.x calls the show makes, kept as fixed-function state and drawn
// with OpenGL ES 3.0 programs. Immediate-mode vertices carry the current
// normal, texture coordinate and colour; each glBegin/glEnd becomes
// triangles appended to a batch, which is drawn when a call would change
// what it looks like (a matrix, a material, a blend function...) or when the
// frame ends, so a run of primitives under one state is one draw call.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstddef>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_set>
#include <vector>

#include "platform/fixed_gl/fixed_gl.h"
#include "platform/fixed_gl/matrix.h"
#include "platform/fixed_gl/program.h"

namespace fixed_gl {

// ES 3 names the layer uses beyond those it shares with GL 1.x.
static const unsigned es_array_buffer = 0x8892;
// Stream draw, because draw_batch gives the buffer new contents on every draw call.
static const unsigned es_stream_draw = 0x88E0;
static const unsigned es_framebuffer = 0x8D40;
static const unsigned es_read_framebuffer = 0x8CA8;
static const unsigned es_draw_framebuffer = 0x8CA9;
static const unsigned es_renderbuffer = 0x8D41;
static const unsigned es_rgba8 = 0x8058;
static const unsigned es_depth24_stencil8 = 0x88F0;
static const unsigned es_color_attachment0 = 0x8CE0;
static const unsigned es_depth_stencil_attachment = 0x821A;
static const unsigned es_framebuffer_complete = 0x8CD5;
static const unsigned es_nearest = 0x2600;
// Origins for ClipControl. Negative-one-to-one keeps GL's depth range, so turning the origin
// changes only the direction of y.
static const unsigned es_lower_left = 0x8CA1;
static const unsigned es_upper_left = 0x8CA2;
static const unsigned es_negative_one_to_one = 0x935E;

// Each stack holds at most 32 matrices (top 0 to 31); glPushMatrix refuses a 33rd with
// GL_STACK_OVERFLOW.
static const int matrix_stack_depth = 32;
// glMaterialfv rejects a shininess outside 0 to 128 with GL_INVALID_VALUE.
static const float max_shininess = 128.0f;

// The vertex buffer's layout. start points the four attributes at each field's offsetof with a
// stride of sizeof(Vertex), so changing the fields here moves the attributes with them.
struct Vertex {
    float position[3];
    float normal[3];
    float texcoord[2];
    float color[4];
};

struct Material {
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emission[4];
    float shininess;
};

// One light's values as glLightfv stores them; the colours are RGBA.
struct Light {
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float position[4];   // eye space, as at glLightfv time
};

// GL's initial values.
static const Material default_material = {
    {0.2f, 0.2f, 0.2f, 1.0f}, {0.8f, 0.8f, 0.8f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f};
// Its position has w 0, so light 0 starts directional, and use_program picks a non-positional
// variant until a positional glLightfv.
static const Light default_light0 = {
    {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
// The light model's ambient. The layer has no call that changes it, so every scene colour in
// upload_lighting uses it.
static const float model_ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};

// entries[top] is the current matrix. Entries above top are left over and only overwritten by the
// next push.
struct MatrixStack {
    Mat4 entries[matrix_stack_depth];
    int top = 0;
    Mat4& current() { return entries[top]; }
};

// All GL 1.x state the show can set, with the ES objects that draw it. reset_gl1_state rebuilds it
// and keeps the ES objects.
struct State {
    Gles3 gl{};
    Program programs[variant_count];   // id 0 where no variant is needed
    // variant_count means no program is in use yet, so the first draw's use_program always
    // switches and uploads every uniform.
    unsigned variant = variant_count;    // the program in use; none yet
    unsigned vertex_array = 0;
    unsigned vertex_buffer = 0;
    // False before start and after stop. Each call that would reach the context checks it first,
    // so GL calls made without a context change only the layer's state.
    bool started = false;

    // Only the first error is kept, until glGetError reads and clears it.
    GLenum error = GL_NO_ERROR;

    MatrixStack modelview;
    MatrixStack projection;
    GLenum matrix_mode = GL_MODELVIEW;

    Material front = default_material;
    Material back = default_material;
    Light light0 = default_light0;
    bool lighting = false;
    bool light0_enabled = false;
    bool texture_2d = false;
    GLuint bound_texture = 0;
    GLenum shade_model = GL_SMOOTH;
    float clear_color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Ids of textures with GL_GENERATE_MIPMAP on; glTexImage2D checks the bound id against this
    // set.
    std::unordered_set<GLuint> generate_mipmap;

    // The normal, texture coordinate and colour that glVertex3f copies into each new vertex.
    Vertex current{};
    bool in_begin_end = false;
    GLenum primitive_mode = 0;
    std::vector<Vertex> primitive;   // a primitive taken out of the batch to be split
    std::size_t primitive_start = 0;  // where the vertices since glBegin start in the batch
    std::vector<Vertex> batch;       // triangles not yet drawn

    // What the program's uniforms no longer match.
    bool transform_dirty = true;
    bool lighting_dirty = true;
    bool texturing_dirty = true;
};

// The single instance that every GL entry point below reads and writes.
static State state;

// The layer's own framebuffer, when a host has it draw upside down (see
// draw_upside_down): kept apart from the GL 1.x state, which start resets.
struct Surface {
    // True only after a successful draw_upside_down. delete_framebuffer leaves it alone, so a
    // failed draw_upside_down and stop clear it themselves.
    bool upside_down = false;
    bool upper_left_origin = false;   // turned by clip control, not by the matrix
    int width = 0;
    int height = 0;
    // Zero when no framebuffer exists; draw_upside_down makes the three objects together on its
    // first call.
    unsigned framebuffer = 0;
    unsigned colour = 0;
    unsigned depth_stencil = 0;
    // The rectangles as the show gave them, bottom row 0.
    int viewport[4] = {0, 0, 0, 0};
    int scissor[4] = {0, 0, 0, 0};
    // GL's initial value. glReadPixels uses it to find the row stride when it flips rows.
    int pack_alignment = 4;
};

static Surface surface;

// Declared ahead because stop calls it before its definition.
static void delete_framebuffer();

// Resets every slot to a default Program, so ids read 0 both after a failed start and after stop.
// That keeps a later delete from repeating.
static void delete_programs()
{
    for (Program& p : state.programs) {
        if (p.id != 0) {
            state.gl.DeleteProgram(p.id);
        }
        p = Program();
    }
}

// Later errors are dropped until glGetError clears the first, as GL keeps its error flag.
static void record_error(GLenum error)
{
    if (state.error == GL_NO_ERROR) {
        state.error = error;
    }
}

// GL allows only vertex data between glBegin and glEnd.
static bool outside_begin_end()
{
    if (state.in_begin_end) {
        record_error(GL_INVALID_OPERATION);
        return false;
    }
    return true;
}

// GL's initial attributes: normal (0, 0, 1), white opaque colour, texture coordinate (0, 0).
static void reset_current_vertex()
{
    state.current = Vertex{};
    state.current.normal[2] = 1.0f;
    for (float& c : state.current.color) {
        c = 1.0f;
    }
}

// Resets the GL 1.x state but keeps the function table, programs, program in use, vertex array and
// buffer. The vectors are moved out and back, then cleared, so their allocations survive. The
// bound texture and mipmap set go back to empty, but the context's own texture binding is not
// touched.
static void reset_gl1_state()
{
    const Gles3 gl = state.gl;
    Program programs[variant_count];
    std::copy(std::begin(state.programs), std::end(state.programs), programs);
    const unsigned variant = state.variant;
    const unsigned vertex_array = state.vertex_array;
    const unsigned vertex_buffer = state.vertex_buffer;
    std::vector<Vertex> primitive = std::move(state.primitive);
    std::vector<Vertex> batch = std::move(state.batch);
    state = State();
    state.gl = gl;
    std::copy(std::begin(programs), std::end(programs), state.programs);
    state.variant = variant;
    state.vertex_array = vertex_array;
    state.vertex_buffer = vertex_buffer;
    state.primitive = std::move(primitive);
    state.primitive.clear();
    state.batch = std::move(batch);
    state.batch.clear();
    state.modelview.entries[0] = identity();
    state.projection.entries[0] = identity();
    reset_current_vertex();
}

// Only RGB is multiplied. The light's and material's alpha play no part in the products.
static void multiply_array(float* out, const float* a, const float* b)
{
    for (int i = 0; i < 3; ++i) {
        out[i] = a[i] * b[i];
    }
}

// Valid only once use_program has chosen a variant. draw_batch calls use_program before any upload
// that uses this.
static const Program& program()
{
    return state.programs[state.variant];
}

// Uploads projection times model-view, and, where the program has them, the model-view and its
// normal matrix. Rows are taken from the tops of the stacks.
static void upload_transform()
{
    const State& s = state;
    const Program& p = program();
    const Mat4& modelview = state.modelview.entries[state.modelview.top];
    Mat4 mvp = multiply(state.projection.entries[state.projection.top], modelview);
    // Only when drawing upside down without clip control. With clip control the turned origin
    // flips the image instead.
    if (surface.upside_down && !surface.upper_left_origin) {
        // Clip-space y negated: exact, so the rasteriser sees the very
        // coordinates a window's mirrored viewport gives it.
        for (int column = 0; column < 4; ++column) {
            mvp.m[column * 4 + 1] = -mvp.m[column * 4 + 1];
        }
    }
    // Computed even for programs without this uniform; only the upload is skipped.
    const Mat3 normals = normal_matrix(modelview);
    s.gl.UniformMatrix4fv(p.mvp, 1, 0, mvp.m);
    // A location below 0 means the variant's shader has no such uniform, so there is nothing to
    // set.
    if (p.modelview >= 0) {
        s.gl.UniformMatrix4fv(p.modelview, 1, 0, modelview.m);
    }
    if (p.normal_matrix >= 0) {
        s.gl.UniformMatrix3fv(p.normal_matrix, 1, 0, normals.m);
    }
}

// A zero-length vector is left as it is rather than divided by zero.
static void normalize3(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f) {
        const float inverse = 1.0f / length;
        v[0] *= inverse;
        v[1] *= inverse;
        v[2] *= inverse;
    }
}

// Two-sided lighting is off (the show never turns it on), so the front
// material lights both faces, as in fixed-function GL.
static void upload_lighting()
{
    const State& s = state;
    const Material& m = s.front;
    const Light& l = s.light0;
    const Program& p = program();
    if (!s.lighting) {
        return;   // the unlit programs have no lighting uniforms
    }
    // The light-independent part of the colour: emission plus material ambient times the model
    // ambient. With the defaults, each channel is 0 + 0.2 × 0.2 = 0.04.
    float scene[4];
    for (int i = 0; i < 3; ++i) {
        scene[i] = m.emission[i] + m.ambient[i] * model_ambient[i];
    }
    // Lit alpha comes from the diffuse material alone.
    scene[3] = m.diffuse[3];
    s.gl.Uniform4fv(p.scene_color, 1, scene);
    float ambient[3] = {0, 0, 0}, diffuse[3] = {0, 0, 0}, specular[3] = {0, 0, 0};
    // With light 0 off, the products stay zero, so only the scene colour remains.
    if (s.light0_enabled) {
        multiply_array(ambient, l.ambient, m.ambient);
        multiply_array(diffuse, l.diffuse, m.diffuse);
        multiply_array(specular, l.specular, m.specular);
    }
    s.gl.Uniform3fv(p.ambient_product, 1, ambient);
    s.gl.Uniform3fv(p.diffuse_product, 1, diffuse);
    s.gl.Uniform3fv(p.specular_product, 1, specular);
    s.gl.Uniform1f(p.shininess, m.shininess);
    // A w of 0 means a directional light. For a positional one, x, y and z are divided by w: (2,
    // 4, 6, 2) gives (1, 2, 3) and w stays 2.
    const bool positional = l.position[3] != 0.0f;
    float position[4] = {l.position[0], l.position[1], l.position[2], l.position[3]};
    float half[3] = {0.0f, 0.0f, 1.0f};
    if (positional) {
        for (int i = 0; i < 3; ++i) {
            position[i] /= l.position[3];
        }
    } else {
        // Directional: the direction is normalised, and the half vector is the normalised sum with
        // the eye axis (0, 0, 1). The default light (0, 0, 1, 0) gives half (0, 0, 2) normalised
        // to (0, 0, 1).
        normalize3(position);
        half[0] = position[0];
        half[1] = position[1];
        half[2] = position[2] + 1.0f;
        normalize3(half);
    }
    s.gl.Uniform4fv(p.light_position, 1, position);
    s.gl.Uniform3fv(p.half_vector, 1, half);
}

// The program for the state in force, in use, with every uniform to be
// given again when it changes. GL 1.x draws texture object 0 as
// incomplete, that is untextured.
static void use_program()
{
    State& s = state;
    // Texturing counts only with a non-zero texture bound, as GL 1.x treats texture 0 as
    // untextured.
    const bool texturing = s.texture_2d && s.bound_texture != 0;
    // The variant follows three things: lighting on, light 0 positional, and texturing. A
    // glLightfv that turns w to or from 0 can therefore switch programs.
    const unsigned variant = variant_for(s.lighting, s.light0.position[3] != 0.0f, texturing);
    // Same program: its uniforms already hold what was last uploaded to it.
    if (variant == s.variant) {
        return;
    }
    s.variant = variant;
    s.gl.UseProgram(s.programs[variant].id);
    // Uniforms belong to each program, so the new one needs the matrices and lighting given again.
    s.transform_dirty = true;
    s.lighting_dirty = true;
}

static void draw_batch()
{
    State& s = state;
    // present and draw_upside_down call this without checking begin/end themselves. Inside a
    // primitive, the batch waits for glEnd.
    if (s.in_begin_end) {
        return;   // the batch ends in a primitive not yet complete
    }
    // Without a context the vertices are dropped, so the batch cannot grow without bound.
    if (s.batch.empty() || !s.started) {
        s.batch.clear();
        return;
    }
    // texturing_dirty is cleared here. lighting_dirty stays set for upload_lighting below, which
    // also runs when use_program switched programs.
    if (s.texturing_dirty || s.lighting_dirty) {
        use_program();
        s.texturing_dirty = false;
    }
    if (s.transform_dirty) {
        upload_transform();
        s.transform_dirty = false;
    }
    if (s.lighting_dirty) {
        upload_lighting();
        s.lighting_dirty = false;
    }
    // start bound the vertex array and buffer once, and nothing in the layer rebinds them. That
    // binding is what this upload and the draw use.
    s.gl.BufferData(es_array_buffer, static_cast<std::ptrdiff_t>(s.batch.size() * sizeof(Vertex)), s.batch.data(),
                    es_stream_draw);
    s.gl.DrawArrays(GL_TRIANGLES, 0, static_cast<int>(s.batch.size()));
    s.batch.clear();
}

// Every call that changes how batched triangles would look draws them first.
static bool before_change()
{
    if (!outside_begin_end()) {
        return false;
    }
    draw_batch();
    return true;
}

static void append_triangle(const Vertex& a, const Vertex& b, const Vertex& c)
{
    state.batch.push_back(a);
    state.batch.push_back(b);
    state.batch.push_back(c);
}

// Whether any vertex of the primitive lies outside the view volume, where
// Mesa clips it.
static bool needs_clipping(const std::vector<Vertex>& vertices)
{
    // The matrices are those in force at glBegin, since matrix calls are refused inside a
    // primitive. A coordinate that is NaN fails every test and so counts as clipped.
    const Mat4 mvp = multiply(state.projection.current(), state.modelview.current());
    for (const Vertex& v : vertices) {
        const float position[4] = {v.position[0], v.position[1], v.position[2], 1.0f};
        float clip[4];
        transform_point(mvp, position, clip);
        const float w = clip[3];
        if (!(clip[0] >= -w && clip[0] <= w && clip[1] >= -w && clip[1] <= w && clip[2] >= -w && clip[2] <= w)) {
            return true;
        }
    }
    return false;
}

// The primitive as triangles; a polygon is a fan about its first vertex.
// Which diagonal splits a quad decides how colours interpolate over a quad
// whose corners are lit differently. Mesa's software pipeline splits along
// v0-v2 when it draws the primitive straight through and along v1-v3 when
// it sends it through its clipper, which it does when any vertex lies
// outside the view volume; the layer does the same.
static void append_primitive()
{
    // state.primitive holds the vertices glEnd took out of the batch; the triangles go back into
    // the batch.
    const std::vector<Vertex>& v = state.primitive;
    const std::size_t n = v.size();
    switch (state.primitive_mode) {
    case GL_TRIANGLES:
        // Leftover vertices beyond a multiple of three are ignored.
        for (std::size_t i = 0; i + 2 < n; i += 3) {
            append_triangle(v[i], v[i + 1], v[i + 2]);
        }
        break;
    case GL_TRIANGLE_STRIP:
        // Every second triangle swaps its first two vertices to keep one winding. Four vertices
        // give (0, 1, 2) and (2, 1, 3).
        for (std::size_t i = 0; i + 2 < n; ++i) {
            if (i % 2 == 0) {
                append_triangle(v[i], v[i + 1], v[i + 2]);
            } else {
                append_triangle(v[i + 1], v[i], v[i + 2]);
            }
        }
        break;
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
        // Five vertices give (0, 1, 2), (0, 2, 3) and (0, 3, 4); fewer than three give nothing.
        for (std::size_t i = 1; i + 1 < n; ++i) {
            append_triangle(v[0], v[i], v[i + 1]);
        }
        break;
    case GL_QUADS:
        // For quad v0..v3, clipped gives (v0, v1, v3) and (v1, v2, v3); unclipped gives (v0, v1,
        // v2) and (v0, v2, v3). One test covers every quad of the call, and leftover vertices
        // beyond a multiple of four are dropped.
        if (needs_clipping(v)) {
            for (std::size_t i = 0; i + 3 < n; i += 4) {
                append_triangle(v[i], v[i + 1], v[i + 3]);
                append_triangle(v[i + 1], v[i + 2], v[i + 3]);
            }
        } else {
            for (std::size_t i = 0; i + 3 < n; i += 4) {
                append_triangle(v[i], v[i + 1], v[i + 2]);
                append_triangle(v[i], v[i + 2], v[i + 3]);
            }
        }
        break;
    default:
        break;
    }
}

// Any mode other than projection means the model-view, the only other mode glMatrixMode accepts.
static MatrixStack& current_stack()
{
    return state.matrix_mode == GL_PROJECTION ? state.projection : state.modelview;
}

// Only marks the uniforms stale; upload_transform runs at the next draw.
static void matrix_changed()
{
    state.transform_dirty = true;
}

// Runs a change of the current matrix, drawing the batch first.
template <typename Change>
static void change_matrix(Change change)
{
    if (!before_change()) {
        return;
    }
    change(current_stack().current());
    matrix_changed();
}

// Fills out with one or two materials and returns the first. It returns null for any other face,
// leaving out unset.
static Material* materials_for(GLenum face, Material* out[2])
{
    switch (face) {
    case GL_FRONT:
        out[0] = &state.front;
        out[1] = nullptr;
        return out[0];
    case GL_BACK:
        out[0] = &state.back;
        out[1] = nullptr;
        return out[0];
    case GL_FRONT_AND_BACK:
        out[0] = &state.front;
        out[1] = &state.back;
        return out[0];
    default:
        return nullptr;
    }
}

// The light's values a pname names (four floats), or nullptr.
static float* light_values(Light& light, GLenum pname)
{
    switch (pname) {
    case GL_AMBIENT:
        return light.ambient;
    case GL_DIFFUSE:
        return light.diffuse;
    case GL_SPECULAR:
        return light.specular;
    case GL_POSITION:
        return light.position;
    default:
        return nullptr;
    }
}

// The material's values a pname names and how many floats they are, or
// nullptr (GL_AMBIENT_AND_DIFFUSE is two of them, so not here).
static float* material_values(Material& material, GLenum pname, std::size_t& count)
{
    // Four floats unless the name is GL_SHININESS.
    count = 4;
    switch (pname) {
    case GL_AMBIENT:
        return material.ambient;
    case GL_DIFFUSE:
        return material.diffuse;
    case GL_SPECULAR:
        return material.specular;
    case GL_EMISSION:
        return material.emission;
    case GL_SHININESS:
        count = 1;
        return &material.shininess;
    default:
        return nullptr;
    }
}

// The context must be current. It may be called again after stop, since stop resets started and
// the program slots.
bool start(const Gles3& gl, std::string& error)
{
    state.gl = gl;
    for (unsigned v = 0; v < variant_count; ++v) {
        // Unlit variants with the positional bit are not built and keep id 0.
        const bool needed = (v & variant_positional) == 0 || (v & variant_lighting) != 0;
        if (needed && !build_program(gl, v, state.programs[v], error)) {
            // The programs built before the failing one are deleted, and started stays false.
            delete_programs();
            return false;
        }
    }
    // The vertex array and buffer are bound once here and stay bound for the layer's life.
    gl.GenVertexArrays(1, &state.vertex_array);
    gl.BindVertexArray(state.vertex_array);
    gl.GenBuffers(1, &state.vertex_buffer);
    gl.BindBuffer(es_array_buffer, state.vertex_buffer);
    const int stride = static_cast<int>(sizeof(Vertex));
    gl.VertexAttribPointer(attribute_position, 3, GL_FLOAT, 0, stride,
                           reinterpret_cast<const void*>(offsetof(Vertex, position)));
    gl.VertexAttribPointer(attribute_normal, 3, GL_FLOAT, 0, stride,
                           reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    gl.VertexAttribPointer(attribute_texcoord, 2, GL_FLOAT, 0, stride,
                           reinterpret_cast<const void*>(offsetof(Vertex, texcoord)));
    gl.VertexAttribPointer(attribute_color, 4, GL_FLOAT, 0, stride,
                           reinterpret_cast<const void*>(offsetof(Vertex, color)));
    for (unsigned a : {attribute_position, attribute_normal, attribute_texcoord, attribute_color}) {
        gl.EnableVertexAttribArray(a);
    }
    // No variant in use, so the first draw chooses and uploads from scratch.
    state.variant = variant_count;
    // The rectangles start as the context's, the size of its surface.
    gl.GetIntegerv(GL_VIEWPORT, surface.viewport);
    gl.GetIntegerv(GL_SCISSOR_BOX, surface.scissor);
    // The stored state, including the matrices, goes back to GL's defaults.
    reset_gl1_state();
    state.started = true;
    return true;
}

void stop()
{
    if (!state.started) {
        return;
    }
    // Pending triangles are discarded, not drawn, because the context may be about to go.
    state.batch.clear();
    delete_framebuffer();
    // Cleared after delete_framebuffer, which reads upper_left_origin to undo the clip control.
    surface = Surface();
    state.gl.DeleteBuffers(1, &state.vertex_buffer);
    state.gl.DeleteVertexArrays(1, &state.vertex_array);
    delete_programs();
    state.started = false;
}

// The host calls this before a swap, so the last run of triangles reaches the frame.
void finish_batch()
{
    draw_batch();
}

// A rectangle of the show's (bottom row 0) where it lies in the framebuffer
// drawn to: mirrored top to bottom when that is drawn upside down.
static void place_rectangle(const int given[4], int placed[4])
{
    // y is mirrored as height − y − h. With height 480, the scissor (10, 20, 100, 50) goes to y =
    // 480 − 20 − 50 = 410.
    placed[0] = given[0];
    placed[1] = surface.upside_down ? surface.height - given[1] - given[3] : given[1];
    placed[2] = given[2];
    placed[3] = given[3];
}

static void apply_viewport()
{
    int r[4];
    place_rectangle(surface.viewport, r);
    state.gl.Viewport(r[0], r[1], r[2], r[3]);
}

static void apply_scissor()
{
    int r[4];
    place_rectangle(surface.scissor, r);
    state.gl.Scissor(r[0], r[1], r[2], r[3]);
}

// Clip control returns to the lower left first, so later drawing into framebuffer 0 is not left
// turned. Binding 0 keeps the context off the deleted framebuffer.
static void delete_framebuffer()
{
    const Gles3& gl = state.gl;
    if (surface.upper_left_origin) {
        gl.ClipControl(es_lower_left, es_negative_one_to_one);
        surface.upper_left_origin = false;
    }
    if (surface.framebuffer != 0) {
        gl.BindFramebuffer(es_framebuffer, 0);
        gl.DeleteFramebuffers(1, &surface.framebuffer);
        gl.DeleteRenderbuffers(1, &surface.colour);
        gl.DeleteRenderbuffers(1, &surface.depth_stencil);
    }
    surface.framebuffer = surface.colour = surface.depth_stencil = 0;
}

bool draw_upside_down(int width, int height)
{
    // Fails for a layer not started or a non-positive size, without touching the framebuffer.
    if (!state.started || width <= 0 || height <= 0) {
        return false;
    }
    // Triangles built for the old target are drawn there before the target changes.
    draw_batch();
    const Gles3& gl = state.gl;
    // The three objects are made once; later calls only resize them.
    if (surface.framebuffer == 0) {
        gl.GenFramebuffers(1, &surface.framebuffer);
        gl.GenRenderbuffers(1, &surface.colour);
        gl.GenRenderbuffers(1, &surface.depth_stencil);
    }
    // Storage is remade only on a new size. The first call always allocates, since the stored size
    // starts at 0.
    if (width != surface.width || height != surface.height) {
        gl.BindRenderbuffer(es_renderbuffer, surface.colour);
        gl.RenderbufferStorage(es_renderbuffer, es_rgba8, width, height);
        gl.BindRenderbuffer(es_renderbuffer, surface.depth_stencil);
        gl.RenderbufferStorage(es_renderbuffer, es_depth24_stencil8, width, height);
        gl.BindRenderbuffer(es_renderbuffer, 0);
    }
    gl.BindFramebuffer(es_framebuffer, surface.framebuffer);
    gl.FramebufferRenderbuffer(es_framebuffer, es_color_attachment0, es_renderbuffer, surface.colour);
    gl.FramebufferRenderbuffer(es_framebuffer, es_depth_stencil_attachment, es_renderbuffer, surface.depth_stencil);
    // On failure the objects are deleted and drawing returns to framebuffer 0, the right way up.
    // transform_dirty drops the y negation from the next upload.
    if (gl.CheckFramebufferStatus(es_framebuffer) != es_framebuffer_complete) {
        delete_framebuffer();
        surface.upside_down = false;
        state.transform_dirty = true;
        surface.width = surface.height = 0;
        return false;
    }
    // With clip control the origin moves to the upper left: the same
    // coordinates, and Mesa also settles a pixel centre exactly on a
    // horizontal edge as it does in a window. The negated matrix cannot.
    if (gl.ClipControl != nullptr && !surface.upper_left_origin) {
        gl.ClipControl(es_upper_left, es_negative_one_to_one);
        surface.upper_left_origin = true;
    }
    // The rectangles are placed again for the new height. transform_dirty turns the y negation on
    // where clip control is missing.
    surface.upside_down = true;
    surface.width = width;
    surface.height = height;
    apply_viewport();
    apply_scissor();
    state.transform_dirty = true;
    return true;
}

void present(bool target_has_alpha)
{
    if (!state.started) {
        return;
    }
    draw_batch();
    const Gles3& gl = state.gl;
    // Neither the copy nor the clear may be cut short by the show's scissor.
    const bool scissor = gl.IsEnabled(GL_SCISSOR_TEST) != 0;
    if (scissor) {
        gl.Disable(GL_SCISSOR_TEST);
    }
    if (surface.upside_down) {
        const int w = surface.width;
        const int h = surface.height;
        gl.BindFramebuffer(es_read_framebuffer, surface.framebuffer);
        gl.BindFramebuffer(es_draw_framebuffer, 0);
        // Destination rows run from h down to 0, so the blit copies the frame mirrored the right
        // way up onto framebuffer 0.
        gl.BlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, es_nearest);
        // Both targets return to 0, so the alpha clear below writes framebuffer 0.
        gl.BindFramebuffer(es_framebuffer, 0);
    }
    // A target with no alpha of its own reads as opaque whatever the copy
    // brought: clearing it again would cost a pass over every pixel.
    if (target_has_alpha) {
        // Only alpha is written. The colour the blit or the show put there stays as it is.
        gl.ColorMask(0, 0, 0, 1);
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        // Restores an all-on mask. The layer offers the show no glColorMask, so all-on is the only
        // mask the show can have.
        gl.ColorMask(1, 1, 1, 1);
        // Restores the show's clear colour, kept in state by glClearColor.
        gl.ClearColor(state.clear_color[0], state.clear_color[1], state.clear_color[2], state.clear_color[3]);
    }
    if (surface.upside_down) {
        // The show's next frame draws into the layer's framebuffer again.
        gl.BindFramebuffer(es_framebuffer, surface.framebuffer);
    }
    if (scissor) {
        gl.Enable(GL_SCISSOR_TEST);
    }
}

}  // namespace fixed_gl

using fixed_gl::state;

// ---- immediate mode ----

void glBegin(GLenum mode)
{
    // glBegin inside a primitive is an error, and the open primitive continues.
    if (!fixed_gl::outside_begin_end()) {
        return;
    }
    switch (mode) {
    case GL_TRIANGLES:
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
    case GL_QUADS:
    case GL_POLYGON:
        break;
    default:
        fixed_gl::record_error(GL_INVALID_ENUM);
        return;
    }
    state.in_begin_end = true;
    state.primitive_mode = mode;
    // The primitive's vertices go straight into the batch, starting here.
    state.primitive_start = state.batch.size();
}

void glEnd()
{
    // glEnd without glBegin records GL_INVALID_OPERATION.
    if (!state.in_begin_end) {
        fixed_gl::record_error(GL_INVALID_OPERATION);
        return;
    }
    state.in_begin_end = false;
    // The vertices went straight into the batch: a triangle list, or a
    // polygon or fan of three (each of the blob's 8 192 triangles), stays
    // where it is; anything else is taken out and split into triangles.
    std::vector<fixed_gl::Vertex>& batch = state.batch;
    const std::size_t start = state.primitive_start;
    const std::size_t n = batch.size() - start;
    const GLenum mode = state.primitive_mode;
    if (mode == GL_TRIANGLES) {
        // Seven vertices keep six: two triangles, with the seventh dropped.
        batch.resize(start + n / 3 * 3);   // GL draws no incomplete triangle
        return;
    }
    // Three vertices of a polygon, fan or strip make one triangle in the order they came.
    if (n == 3 && (mode == GL_POLYGON || mode == GL_TRIANGLE_FAN || mode == GL_TRIANGLE_STRIP)) {
        return;
    }
    // The vertices are taken out of the batch, the batch is cut back to where glBegin found it,
    // and append_primitive writes the triangles in their place.
    state.primitive.assign(batch.begin() + static_cast<std::ptrdiff_t>(start), batch.end());
    batch.resize(start);
    fixed_gl::append_primitive();
    state.primitive.clear();
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    // Outside glBegin/glEnd, the call is ignored.
    if (!state.in_begin_end) {
        return;   // GL leaves a vertex outside glBegin/glEnd undefined
    }
    // The vertex takes the current normal, texture coordinate and colour, then this position.
    fixed_gl::Vertex v = state.current;
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    state.batch.push_back(v);
}

void glVertex3fv(const GLfloat* v) { glVertex3f(v[0], v[1], v[2]); }

// Stored as given, with no normalisation; it may be set inside or outside a primitive.
void glNormal3f(GLfloat x, GLfloat y, GLfloat z)
{
    state.current.normal[0] = x;
    state.current.normal[1] = y;
    state.current.normal[2] = z;
}

void glNormal3fv(const GLfloat* v) { glNormal3f(v[0], v[1], v[2]); }

void glTexCoord2f(GLfloat s, GLfloat t)
{
    state.current.texcoord[0] = s;
    state.current.texcoord[1] = t;
}

// Sets only the current colour for the next vertices; nothing is drawn.
void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    state.current.color[0] = red;
    state.current.color[1] = green;
    state.current.color[2] = blue;
    state.current.color[3] = alpha;
}

void glColor3f(GLfloat red, GLfloat green, GLfloat blue) { glColor4f(red, green, blue, 1.0f); }

// ---- matrices ----

void glMatrixMode(GLenum mode)
{
    // Changing the mode does not change a matrix, so the batch is not drawn.
    if (!fixed_gl::outside_begin_end()) {
        return;
    }
    if (mode != GL_MODELVIEW && mode != GL_PROJECTION) {
        fixed_gl::record_error(GL_INVALID_ENUM);
        return;
    }
    state.matrix_mode = mode;
}

void glLoadIdentity()
{
    fixed_gl::change_matrix([](fixed_gl::Mat4& m) { m = fixed_gl::identity(); });
}

void glLoadMatrixf(const GLfloat* values)
{
    // Sixteen floats in column-major order, as GL takes them.
    fixed_gl::change_matrix([values](fixed_gl::Mat4& m) { std::memcpy(m.m, values, sizeof m.m); });
}

void glMultMatrixf(const GLfloat* values)
{
    fixed_gl::change_matrix([values](fixed_gl::Mat4& m) {
        fixed_gl::Mat4 b;
        std::memcpy(b.m, values, sizeof b.m);
        // m times b: the new matrix applies to vertices before the current one, as in GL.
        m = fixed_gl::multiply(m, b);
    });
}

void glMultMatrixd(const GLdouble* values)
{
    fixed_gl::change_matrix([values](fixed_gl::Mat4& m) {
        fixed_gl::Mat4 b;
        for (int i = 0; i < 16; ++i) {
            // Each double is rounded to float, since the stacks hold floats.
            b.m[i] = static_cast<float>(values[i]);
        }
        m = fixed_gl::multiply(m, b);
    });
}

// A push does not change the current matrix's value, so the batch need not be drawn and no upload
// is needed.
void glPushMatrix()
{
    if (!fixed_gl::outside_begin_end()) {
        return;
    }
    fixed_gl::MatrixStack& stack = fixed_gl::current_stack();
    // Refused when top is already 31.
    if (stack.top + 1 >= fixed_gl::matrix_stack_depth) {
        fixed_gl::record_error(GL_STACK_OVERFLOW);
        return;
    }
    stack.entries[stack.top + 1] = stack.entries[stack.top];
    ++stack.top;
}

void glPopMatrix()
{
    // The batch is drawn even when the pop then underflows.
    if (!fixed_gl::before_change()) {
        return;
    }
    fixed_gl::MatrixStack& stack = fixed_gl::current_stack();
    if (stack.top == 0) {
        fixed_gl::record_error(GL_STACK_UNDERFLOW);
        return;
    }
    --stack.top;
    fixed_gl::matrix_changed();
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    fixed_gl::change_matrix([=](fixed_gl::Mat4& m) { fixed_gl::translate(m, x, y, z); });
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    fixed_gl::change_matrix([=](fixed_gl::Mat4& m) { fixed_gl::rotate(m, angle, x, y, z); });
}

void glScalef(GLfloat x, GLfloat y, GLfloat z)
{
    fixed_gl::change_matrix([=](fixed_gl::Mat4& m) { fixed_gl::scale(m, x, y, z); });
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble z_near, GLdouble z_far)
{
    fixed_gl::change_matrix([=](fixed_gl::Mat4& m) {
        // Multiplied onto the current matrix, as gluPerspective does, whatever the matrix mode.
        m = fixed_gl::multiply(m, fixed_gl::perspective(fovy, aspect, z_near, z_far));
    });
}

// ---- lighting ----

void glLightfv(GLenum light, GLenum pname, const GLfloat* params)
{
    // The batch is drawn before checking light and pname, so a rejected call still ends the batch.
    if (!fixed_gl::before_change()) {
        return;
    }
    if (light != GL_LIGHT0) {
        fixed_gl::record_error(GL_INVALID_ENUM);   // the layer has light 0 only
        return;
    }
    float* values = fixed_gl::light_values(state.light0, pname);
    if (values == nullptr) {
        fixed_gl::record_error(GL_INVALID_ENUM);
        return;
    }
    // The position goes into eye space with the model-view at the time of the call. Later matrix
    // changes do not move it.
    if (pname == GL_POSITION) {
        // Fixed where the model-view puts it now, as GL does.
        fixed_gl::transform_point(state.modelview.current(), params, values);
    } else {
        // Every other accepted name copies four floats.
        std::memcpy(values, params, 4 * sizeof(float));
    }
    // Marks the lighting uniforms stale. A change of w can also change the program chosen at the
    // next draw.
    state.lighting_dirty = true;
}

void glGetLightfv(GLenum light, GLenum pname, GLfloat* params)
{
    // Reads do not end the batch, since they change nothing.
    if (!fixed_gl::outside_begin_end()) {
        return;
    }
    if (light != GL_LIGHT0) {
        fixed_gl::record_error(GL_INVALID_ENUM);
        return;
    }
    const float* values = fixed_gl::light_values(state.light0, pname);
    if (values == nullptr) {
        fixed_gl::record_error(GL_INVALID_ENUM);
        return;
    }
    std::memcpy(params, values, 4 * sizeof(float));
}

// Allowed between glBegin and glEnd in GL; the batch is drawn first, and a
// change inside a primitive takes effect from the next batch (the show never
// makes one there).
void glMaterialfv(GLenum face, GLenum pname, const GLfloat* params)
{
    // Face and shininess are checked before the batch is drawn, so a rejected call leaves the
    // batch pending.
    fixed_gl::Material* faces[2];
    if (fixed_gl::materials_for(face, faces) == nullptr) {
        fixed_gl::record_error(GL_INVALID_ENUM);
        return;
    }
    if (pname == GL_SHININESS && (params[0] < 0.0f || params[0] > fixed_gl::max_shininess)) {
        fixed_gl::record_error(GL_INVALID_VALUE);
        return;
    }
    // Inside a primitive the batch is not drawn. The new values then apply to the whole batch,
    // including vertices given before the change.
    if (!state.in_begin_end) {
        fixed_gl::draw_batch();
    }
    for (fixed_gl::Material* m : faces) {
        if (m == nullptr) {
            continue;
        }
        // Both colours are set from the same four floats.
        if (pname == GL_AMBIENT_AND_DIFFUSE) {
            std::memcpy(m->ambient, params, sizeof m->ambient);
            std::memcpy(m->diffuse, params, sizeof m->diffuse);
            continue;
        }
        std::size_t count = 0;
        float* values = fixed_gl::material_values(*m, pname, count);
        if (values == nullptr) {
            fixed_gl::record_error(GL_INVALID_ENUM);
            // Returns on the first face with an unknown name. For GL_FRONT_AND_BACK, no face has
            // been written yet.
            return;
        }
        std::memcpy(values, params, count * sizeof(float));
    }
    state.lighting_dirty = true;
}

// Only GL_SHININESS takes a single float; other names record GL_INVALID_ENUM.
void glMaterialf(GLenum face, GLenum pname, GLfloat param)
{
    if (pname != GL_SHININESS) {
        fixed_gl::record_error(GL_INVALID_ENUM);
        return;
    }
    glMaterialfv(face, pname, &param);
}

void glGetMaterialfv(GLenum face, GLenum pname, GLfloat* params)
{
    if (!fixed_gl::outside_begin_end()) {
        return;
    }
    // GL_FRONT_AND_BACK is rejected, since a read must name a single face.
    if (face != GL_FRONT && face != GL_BACK) {
        fixed_gl::record_error(GL_INVALID_ENUM);
        return;
    }
    std::size_t count = 0;
    const float* values = fixed_gl::material_values(face == GL_FRONT ? state.front : state.back, pname, count);
    if (values == nullptr) {
        fixed_gl::record_error(GL_INVALID_ENUM);
        return;
    }
    std::memcpy(params, values, count * sizeof(float));
}

// Smooth (Gouraud) shading only: flat shading is not part of the layer.
void glShadeModel(GLenum mode)
{
    // Only GL_SMOOTH is stored, so GL_SHADE_MODEL always reads back GL_SMOOTH.
    if (!fixed_gl::outside_begin_end()) {
        return;
    }
    if (mode != GL_SMOOTH) {
        fixed_gl::record_error(GL_INVALID_ENUM);
        return;
    }
    state.shade_model = mode;
}

// Hints promise nothing; the ES pipeline always interpolates perspective-correctly.
void glHint(GLenum target, GLenum mode)
{
    // Only the perspective-correction hint with one of GL's three modes is accepted; nothing is
    // stored.
    if (!fixed_gl::outside_begin_end()) {
        return;
    }
    if (target != GL_PERSPECTIVE_CORRECTION_HINT || (mode != GL_DONT_CARE && mode != GL_FASTEST && mode != GL_NICEST)) {
        fixed_gl::record_error(GL_INVALID_ENUM);
    }
}

// ---- capabilities, blending, the framebuffer ----

static void set_capability(GLenum cap, bool on)
{
    // The batch is drawn before the error check, so an unknown capability still ends the batch.
    if (!fixed_gl::before_change()) {
        return;
    }
    switch (cap) {
    case GL_LIGHTING:
        state.lighting = on;
        state.lighting_dirty = true;
        break;
    case GL_LIGHT0:
        state.light0_enabled = on;
        state.lighting_dirty = true;
        break;
    case GL_TEXTURE_2D:
        state.texture_2d = on;
        state.texturing_dirty = true;
        break;
    case GL_BLEND:
    case GL_DEPTH_TEST:
    case GL_SCISSOR_TEST:
        // These capabilities pass to the context unchanged. Before start they are not recorded
        // anywhere.
        if (state.started) {
            (on ? state.gl.Enable : state.gl.Disable)(cap);
        }
        break;
    default:
        fixed_gl::record_error(GL_INVALID_ENUM);
    }
}

void glEnable(GLenum cap) { set_capability(cap, true); }
void glDisable(GLenum cap) { set_capability(cap, false); }

// Returns the stored flags for the layer's own capabilities and asks the context for the rest.
GLboolean glIsEnabled(GLenum cap)
{
    if (!fixed_gl::outside_begin_end()) {
        return GL_FALSE;
    }
    switch (cap) {
    case GL_LIGHTING:
        return state.lighting;
    case GL_LIGHT0:
        return state.light0_enabled;
    case GL_TEXTURE_2D:
        return state.texture_2d;
    case GL_BLEND:
    case GL_DEPTH_TEST:
    case GL_SCISSOR_TEST:
        return state.started ? state.gl.IsEnabled(cap) : GL_FALSE;
    default:
        fixed_gl::record_error(GL_INVALID_ENUM);
        return GL_FALSE;
    }
}

void glBlendFunc(GLenum sfactor, GLenum dfactor)
{
    // Blending applies when triangles are drawn, so the pending ones are drawn under the old
    // function first.
    if (fixed_gl::before_change() && state.started) {
        state.gl.BlendFunc(sfactor, dfactor);
    }
}

void glClear(GLbitfield mask)
{
    // Drawing the batch first keeps the clear from landing on top of triangles the show gave
    // before it.
    if (fixed_gl::before_change() && state.started) {
        state.gl.Clear(mask);
    }
}

// The clear colour does not change how triangles look, so the batch is not drawn. The stored copy
// lets present restore it after its own clear.
void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha)
{
    if (!fixed_gl::outside_begin_end()) {
        return;
    }
    const float colour[4] = {red, green, blue, alpha};
    std::memcpy(state.clear_color, colour, sizeof colour);
    if (state.started) {
        state.gl.ClearColor(red, green, blue, alpha);
    }
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    // The rectangle is stored as the show gave it and placed for the target. glGetIntegerv can
    // then report it in GL's bottom-up terms.
    if (fixed_gl::before_change() && state.started) {
        const int given[4] = {x, y, width, height};
        std::memcpy(fixed_gl::surface.viewport, given, sizeof given);
        fixed_gl::apply_viewport();
    }
}

void glScissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (fixed_gl::before_change() && state.started) {
        const int given[4] = {x, y, width, height};
        std::memcpy(fixed_gl::surface.scissor, given, sizeof given);
        fixed_gl::apply_scissor();
    }
}

void glFlush()
{
    if (fixed_gl::before_change() && state.started) {
        state.gl.Flush();
    }
}

void glFinish()
{
    if (fixed_gl::before_change() && state.started) {
        state.gl.Finish();
    }
}

// The layer's own error first, then the context's.
GLenum glGetError()
{
    // The layer's own error is returned and cleared first. Only when there is none is the context
    // asked.
    if (state.error != GL_NO_ERROR) {
        const GLenum error = state.error;
        state.error = GL_NO_ERROR;
        return error;
    }
    return state.started ? state.gl.GetError() : GL_NO_ERROR;
}

void glGetIntegerv(GLenum pname, GLint* params)
{
    if (!fixed_gl::outside_begin_end()) {
        return;
    }
    switch (pname) {
    case GL_MATRIX_MODE:
        params[0] = static_cast<GLint>(state.matrix_mode);
        return;
    case GL_MODELVIEW_STACK_DEPTH:
        // Depth counts matrices, so a stack holding only its first matrix reports 1.
        params[0] = state.modelview.top + 1;
        return;
    case GL_PROJECTION_STACK_DEPTH:
        params[0] = state.projection.top + 1;
        return;
    case GL_SHADE_MODEL:
        params[0] = static_cast<GLint>(state.shade_model);
        return;
    case GL_TEXTURE_BINDING_2D:
        params[0] = static_cast<GLint>(state.bound_texture);
        return;
    case GL_VIEWPORT:
    case GL_SCISSOR_BOX:
        // Upside down, the context holds the mirrored rectangles, so the show's own are returned.
        // Otherwise the context's match what the show gave.
        if (fixed_gl::surface.upside_down) {
            std::memcpy(params, pname == GL_VIEWPORT ? fixed_gl::surface.viewport : fixed_gl::surface.scissor,
                        4 * sizeof(GLint));
            return;
        }
        break;
    default:
        break;
    }
    // Anything the layer does not keep is asked of the context, or left untouched before start.
    if (state.started) {
        state.gl.GetIntegerv(pname, params);
    }
}


void glGetFloatv(GLenum pname, GLfloat* params)
{
    if (!fixed_gl::outside_begin_end()) {
        return;
    }
    switch (pname) {
    case GL_MODELVIEW_MATRIX:
        // The top of the stack, column-major.
        std::memcpy(params, state.modelview.current().m, sizeof(fixed_gl::Mat4::m));
        return;
    case GL_PROJECTION_MATRIX:
        std::memcpy(params, state.projection.current().m, sizeof(fixed_gl::Mat4::m));
        return;
    case GL_CURRENT_NORMAL:
        std::memcpy(params, state.current.normal, sizeof state.current.normal);
        return;
    case GL_CURRENT_TEXTURE_COORDS:
        // GL reports four coordinates; the layer keeps s and t and gives r = 0, q = 1.
        params[0] = state.current.texcoord[0];
        params[1] = state.current.texcoord[1];
        params[2] = 0.0f;
        params[3] = 1.0f;
        return;
    case GL_CURRENT_COLOR:
        std::memcpy(params, state.current.color, sizeof state.current.color);
        return;
    case GL_COLOR_CLEAR_VALUE:
        std::memcpy(params, state.clear_color, sizeof state.clear_color);
        return;
    default:
        if (state.started) {
            state.gl.GetFloatv(pname, params);
        }
    }
}

const GLubyte* glGetString(GLenum name)
{
    // Null inside a primitive or before start.
    if (!fixed_gl::outside_begin_end() || !state.started) {
        return nullptr;
    }
    return state.gl.GetString(name);
}

void glPixelStorei(GLenum pname, GLint param)
{
    if (fixed_gl::outside_begin_end() && state.started) {
        // Only the valid alignments are tracked for glReadPixels. Every value, valid or not, is
        // still passed to the context.
        if (pname == GL_PACK_ALIGNMENT && (param == 1 || param == 2 || param == 4 || param == 8)) {
            fixed_gl::surface.pack_alignment = param;
        }
        state.gl.PixelStorei(pname, param);
    }
}

// Drawn upside down, the rows are read from the mirrored rectangle and put
// back in GL's order, bottom row first; RGBA bytes only, which is all the
// show and its hosts read.
void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels)
{
    // The batch is drawn first, so the pixels include the triangles still pending.
    if (!fixed_gl::before_change() || !state.started) {
        return;
    }
    fixed_gl::Surface& surface = fixed_gl::surface;
    if (!surface.upside_down) {
        state.gl.ReadPixels(x, y, width, height, format, type, pixels);
        return;
    }
    // Row flipping below assumes four bytes per pixel, so other formats are refused while drawing
    // upside down.
    if (format != GL_RGBA || type != GL_UNSIGNED_BYTE) {
        fixed_gl::record_error(GL_INVALID_OPERATION);
        return;
    }
    // Empty or negative sizes go to the context as they are, which reads nothing or raises its own
    // error.
    if (width <= 0 || height <= 0) {
        state.gl.ReadPixels(x, y, width, height, format, type, pixels);
        return;
    }
    // The rectangle is mirrored: with height 480, y = 10 and h = 100, the read starts at 480 − 10
    // − 100 = 370.
    state.gl.ReadPixels(x, surface.height - y - height, width, height, format, type, pixels);
    const std::size_t alignment = static_cast<std::size_t>(surface.pack_alignment);
    // Rows are padded to the pack alignment. With width 5 and alignment 8, 20 bytes are used in a
    // 24-byte row.
    const std::size_t row = (static_cast<std::size_t>(width) * 4 + alignment - 1) / alignment * alignment;
    const std::size_t used = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> line(used);
    unsigned char* bytes = static_cast<unsigned char*>(pixels);
    // Rows are swapped pairwise from the outside in. For an odd height, the middle row stays where
    // it is.
    for (GLsizei i = 0; i < height / 2; ++i) {
        unsigned char* top = bytes + row * static_cast<std::size_t>(i);
        unsigned char* bottom = bytes + row * static_cast<std::size_t>(height - 1 - i);
        std::memcpy(line.data(), top, used);
        std::memcpy(top, bottom, used);
        std::memcpy(bottom, line.data(), used);
    }
}

// ---- textures ----

void glGenTextures(GLsizei n, GLuint* textures)
{
    // Names come from the context. The layer keeps no record of them until one is bound or given
    // the mipmap flag.
    if (fixed_gl::outside_begin_end() && state.started) {
        state.gl.GenTextures(n, textures);
    }
}

void glDeleteTextures(GLsizei n, const GLuint* textures)
{
    if (!fixed_gl::before_change() || !state.started) {
        return;
    }
    for (GLsizei i = 0; i < n; ++i) {
        state.generate_mipmap.erase(textures[i]);
        // Deleting the bound texture leaves texture 0 bound, as in GL, so drawing becomes
        // untextured.
        if (textures[i] != 0 && textures[i] == state.bound_texture) {
            state.bound_texture = 0;
            state.texturing_dirty = true;
        }
    }
    state.gl.DeleteTextures(n, textures);
}

void glBindTexture(GLenum target, GLuint texture)
{
    if (!fixed_gl::before_change() || !state.started) {
        return;
    }
    // The batch is drawn before the target is checked, so a rejected bind still ends the batch.
    if (target != GL_TEXTURE_2D) {
        fixed_gl::record_error(GL_INVALID_ENUM);
        return;
    }
    state.gl.BindTexture(target, texture);
    state.bound_texture = texture;
    // A new texture may switch between textured and untextured programs at the next draw.
    state.texturing_dirty = true;
}

// GL_GENERATE_MIPMAP is GL 1.4's: ES 3 makes the levels with glGenerateMipmap
// whenever level 0 of such a texture is given.
void glTexParameteri(GLenum target, GLenum pname, GLint param)
{
    if (!fixed_gl::before_change() || !state.started) {
        return;
    }
    if (target != GL_TEXTURE_2D) {
        fixed_gl::record_error(GL_INVALID_ENUM);
        return;
    }
    // The flag is kept per bound texture and not forwarded, since ES 3 has no such parameter.
    if (pname == GL_GENERATE_MIPMAP) {
        if (param != 0) {
            state.generate_mipmap.insert(state.bound_texture);
        } else {
            state.generate_mipmap.erase(state.bound_texture);
        }
        return;
    }
    state.gl.TexParameteri(target, pname, param);
}

void glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const GLvoid* pixels)
{
    if (!fixed_gl::before_change() || !state.started) {
        return;
    }
    if (target != GL_TEXTURE_2D) {
        fixed_gl::record_error(GL_INVALID_ENUM);
        return;
    }
    state.gl.TexImage2D(target, level, internalformat, width, height, border, format, type, pixels);
    // Only level 0 triggers mipmap generation, and only for a texture whose flag is on.
    if (level == 0 && state.generate_mipmap.count(state.bound_texture) != 0) {
        state.gl.GenerateMipmap(target);
    }
}
