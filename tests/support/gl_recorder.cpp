/*
 * Records GL and GLU calls into a log of call names and double arguments, and turns logged calls
 * into readable text. Each __wrap_ function, reached through the linker's symbol wrapping, logs
 * its call and then forwards to the __real_ function. start clears the log and turns recording on,
 * and stop turns it off and returns a copy. record_apart gathers one draw function's calls in a
 * log of their own and then puts back the outer log and flag. The two texture switches log
 * themselves and pause logging while their real bodies run.
 */
#include "support/gl_recorder.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>

namespace recorder {

// While false, record drops every call, so only calls made between start and stop, or inside
// record_apart, reach the log.
static bool recording = false;
// Set while the texture library works inside one of its two switches: the
// show asks the library, and the GL calls the library makes about it are
// the library's business (its own tests check their effect on GL).
static bool inside_texture_library = false;
// Kept after stop, so calls() still returns the last run until the next start clears it.
static std::vector<GlCall> log;

void start()
{
    log.clear();
    recording = true;
}

std::vector<GlCall> stop()
{
    recording = false;
    return log;
}

const std::vector<GlCall>& calls() { return log; }

std::vector<GlCall> record_apart(void (*draw)())
{
    // The outer flag and log are set aside so draw's calls land in an empty log; the outer log
    // comes back untouched, and recording is on during draw even if it was off before.
    const bool was_recording = recording;
    std::vector<GlCall> saved;
    saved.swap(log);
    recording = true;
    draw();
    std::vector<GlCall> made;
    made.swap(log);
    log.swap(saved);
    recording = was_recording;
    return made;
}

std::size_t count(const std::vector<GlCall>& calls, const std::string& name)
{
    std::size_t n = 0;
    for (const GlCall& c : calls) {
        n += c.name == name ? 1 : 0;
    }
    return n;
}

std::vector<std::string> names(const std::vector<GlCall>& calls)
{
    std::vector<std::string> out;
    for (const GlCall& c : calls) {
        out.push_back(c.name);
    }
    return out;
}

struct EnumName {
    double value;
    const char* name;
};

// Stores each enum as a double so it compares directly with the recorded arguments, next to its
// spelled name.
#define NAMED(e) {double(e), #e}
// The tables are kept apart because GL reuses values across kinds, e.g. GL_POINTS and GL_ZERO are
// both 0 and GL_LINES and GL_ONE are both 1, so the call decides which table is searched.
static const EnumName primitive_names[] = {
    NAMED(GL_POINTS), NAMED(GL_LINES), NAMED(GL_LINE_LOOP), NAMED(GL_LINE_STRIP), NAMED(GL_TRIANGLES),
    NAMED(GL_TRIANGLE_STRIP), NAMED(GL_TRIANGLE_FAN), NAMED(GL_QUADS), NAMED(GL_QUAD_STRIP), NAMED(GL_POLYGON),
};
static const EnumName blend_factor_names[] = {
    NAMED(GL_ZERO), NAMED(GL_ONE), NAMED(GL_SRC_COLOR), NAMED(GL_ONE_MINUS_SRC_COLOR), NAMED(GL_SRC_ALPHA),
    NAMED(GL_ONE_MINUS_SRC_ALPHA), NAMED(GL_DST_ALPHA), NAMED(GL_ONE_MINUS_DST_ALPHA), NAMED(GL_DST_COLOR),
    NAMED(GL_ONE_MINUS_DST_COLOR), NAMED(GL_SRC_ALPHA_SATURATE),
};
static const EnumName other_names[] = {
    NAMED(GL_MODELVIEW), NAMED(GL_PROJECTION), NAMED(GL_TEXTURE),
    NAMED(GL_DEPTH_TEST), NAMED(GL_BLEND), NAMED(GL_LIGHTING), NAMED(GL_LIGHT0), NAMED(GL_LIGHT1),
    NAMED(GL_TEXTURE_2D), NAMED(GL_CULL_FACE), NAMED(GL_NORMALIZE), NAMED(GL_COLOR_MATERIAL),
    NAMED(GL_SCISSOR_TEST), NAMED(GL_FOG), NAMED(GL_ALPHA_TEST), NAMED(GL_STENCIL_TEST),
    NAMED(GL_PERSPECTIVE_CORRECTION_HINT), NAMED(GL_NICEST), NAMED(GL_FASTEST), NAMED(GL_DONT_CARE),
    NAMED(GL_SMOOTH), NAMED(GL_FLAT),
    NAMED(GL_FRONT), NAMED(GL_BACK), NAMED(GL_FRONT_AND_BACK),
    NAMED(GL_AMBIENT), NAMED(GL_DIFFUSE), NAMED(GL_SPECULAR), NAMED(GL_POSITION), NAMED(GL_EMISSION),
    NAMED(GL_SHININESS), NAMED(GL_AMBIENT_AND_DIFFUSE),
};
static const EnumName clear_bits[] = {
    NAMED(GL_COLOR_BUFFER_BIT), NAMED(GL_DEPTH_BUFFER_BIT), NAMED(GL_STENCIL_BUFFER_BIT),
};
#undef NAMED

template <std::size_t N>
static std::string enum_name(const EnumName (&names)[N], double value)
{
    for (const EnumName& e : names) {
        if (e.value == value) {
            return e.name;
        }
    }
    // An empty name means no match, and callers then print the number instead.
    return "";
}

static std::string number_text(double value)
{
    char number[40];
    // Nine significant digits are enough to tell any two floats apart, so 1.3333f prints as
    // 1.33329999 rather than 1.3333.
    std::snprintf(number, sizeof number, "%.9g", value);
    return number;
}

static std::string clear_mask_text(double value)
{
    std::string text;
    // Each known bit is named and cleared from rest; e.g. GL_COLOR_BUFFER_BIT |
    // GL_DEPTH_BUFFER_BIT (0x4000 | 0x100) becomes both names joined by " | ".
    unsigned int rest = static_cast<unsigned int>(value);
    for (const EnumName& bit : clear_bits) {
        const unsigned int b = static_cast<unsigned int>(bit.value);
        if ((rest & b) != 0) {
            text += (text.empty() ? "" : " | ") + std::string(bit.name);
            rest &= ~b;
        }
    }
    // Falls back to the plain number if unnamed bits remain, if no bit matched (as for 0), or if
    // the value is not a whole unsigned number.
    return rest == 0 && !text.empty() && double(static_cast<unsigned int>(value)) == value ? text : number_text(value);
}

// How many leading arguments of a call are GL enums, and of which kind.
static std::string argument_text(const std::string& call, std::size_t index, double value)
{
    // The first argument of these calls is an enum, and the first two of the calls in two_enums;
    // later arguments such as light vectors stay numeric.
    static const char* const one_enum[] = {"glMatrixMode", "glEnable", "glDisable", "glShadeModel"};
    static const char* const two_enums[] = {"glHint", "glLightfv", "glMaterialfv", "glMaterialf"};
    std::string name;
    // Only glBegin's mode is named; glBlendFunc has both factors named from the blend table.
    if (call == "glBegin" && index == 0) {
        name = enum_name(primitive_names, value);
    } else if (call == "glBlendFunc") {
        name = enum_name(blend_factor_names, value);
    } else if (call == "glClear") {
        return clear_mask_text(value);
    } else {
        std::size_t enums = 0;
        for (const char* c : one_enum) {
            enums = call == c ? 1 : enums;
        }
        for (const char* c : two_enums) {
            enums = call == c ? 2 : enums;
        }
        // An enum position whose value is missing from other_names also falls back to the number.
        if (index < enums) {
            name = enum_name(other_names, value);
        }
    }
    return name.empty() ? number_text(value) : name;
}

std::string describe(const GlCall& call)
{
    std::string text = call.name + "(";
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        text += (i ? ", " : "") + argument_text(call.name, i, call.args[i]);
    }
    return text + ")";
}

static void record(const char* name, std::initializer_list<double> args)
{
    // Calls made while the texture library runs are dropped even when recording is on.
    if (recording && !inside_texture_library) {
        log.push_back(GlCall{name, std::vector<double>(args)});
    }
}

// Runs one of the library's switches with the recording paused.
template <typename Call>
static void inside_library(Call call)
{
    inside_texture_library = true;
    call();
    // The flag is set back to false rather than to its earlier value.
    inside_texture_library = false;
}

}  // namespace recorder

using recorder::inside_library;
using recorder::record;

// Each wrapper records, then calls the real function.
#define FORWARD(ret, name, params, args, ...)      \
    extern "C" ret __real_##name params;           \
    extern "C" ret __wrap_##name params            \
    {                                              \
        record(#name, {__VA_ARGS__});              \
        return __real_##name args;                 \
    }

// Every argument is logged as a double; the pointer forms log the first three or four elements
// they point to.
FORWARD(void, glBegin, (GLenum m), (m), double(m))
FORWARD(void, glEnd, (), ())
FORWARD(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), x, y, z)
FORWARD(void, glVertex3fv, (const GLfloat* v), (v), v[0], v[1], v[2])
FORWARD(void, glNormal3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), x, y, z)
FORWARD(void, glNormal3fv, (const GLfloat* v), (v), v[0], v[1], v[2])
FORWARD(void, glTexCoord2f, (GLfloat s, GLfloat t), (s, t), s, t)
FORWARD(void, glPushMatrix, (), ())
FORWARD(void, glPopMatrix, (), ())
FORWARD(void, glLoadIdentity, (), ())
FORWARD(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), x, y, z)
FORWARD(void, glRotatef, (GLfloat a, GLfloat x, GLfloat y, GLfloat z), (a, x, y, z), a, x, y, z)
FORWARD(void, glScalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), x, y, z)
FORWARD(void, glMatrixMode, (GLenum m), (m), double(m))
FORWARD(void, glEnable, (GLenum c), (c), double(c))
FORWARD(void, glDisable, (GLenum c), (c), double(c))
FORWARD(void, glBlendFunc, (GLenum s, GLenum d), (s, d), double(s), double(d))
FORWARD(void, glClear, (GLbitfield m), (m), double(m))
FORWARD(void, glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a), r, g, b, a)
FORWARD(void, glFlush, (), ())
FORWARD(void, glHint, (GLenum t, GLenum m), (t, m), double(t), double(m))
FORWARD(void, glShadeModel, (GLenum m), (m), double(m))
FORWARD(void, glLightfv, (GLenum l, GLenum p, const GLfloat* v), (l, p, v), double(l), double(p), v[0], v[1], v[2], v[3])
FORWARD(void, glMaterialfv, (GLenum f, GLenum p, const GLfloat* v), (f, p, v), double(f), double(p), v[0], v[1], v[2], v[3])
FORWARD(void, glMaterialf, (GLenum f, GLenum p, GLfloat v), (f, p, v), double(f), double(p), v)
FORWARD(void, gluPerspective, (GLdouble fov, GLdouble aspect, GLdouble n, GLdouble f), (fov, aspect, n, f), fov, aspect, n, f)

// The texture library's two switches, wrapped by their C++ symbol names and
// recorded as "EnableTexture" and "DisableTexture"; what they do inside is
// not recorded.
extern "C" void __real__ZN6vardel13EnableTextureEj(std::uint32_t id);
extern "C" void __wrap__ZN6vardel13EnableTextureEj(std::uint32_t id)
{
    // Logged before the real switch runs, so the log shows where the show asked for the texture,
    // and none of the switch's own GL calls.
    record("EnableTexture", {double(id)});
    inside_library([id] { __real__ZN6vardel13EnableTextureEj(id); });
}
extern "C" void __real__ZN6vardel14DisableTextureEv();
extern "C" void __wrap__ZN6vardel14DisableTextureEv()
{
    // Logged with no arguments, and its inner GL calls are dropped like EnableTexture's.
    record("DisableTexture", {});
    inside_library([] { __real__ZN6vardel14DisableTextureEv(); });
}
