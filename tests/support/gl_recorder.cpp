#include "support/gl_recorder.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>

namespace recorder {

static bool recording = false;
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

std::string describe(const GlCall& call)
{
    std::string text = call.name + "(";
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        char number[40];
        std::snprintf(number, sizeof number, "%.9g", call.args[i]);
        text += (i ? ", " : "") + std::string(number);
    }
    return text + ")";
}

static void record(const char* name, std::initializer_list<double> args)
{
    if (recording) {
        log.push_back(GlCall{name, std::vector<double>(args)});
    }
}

}  // namespace recorder

using recorder::record;

// Each wrapper records, then calls the real function.
#define FORWARD(ret, name, params, args, ...)      \
    extern "C" ret __real_##name params;           \
    extern "C" ret __wrap_##name params            \
    {                                              \
        record(#name, {__VA_ARGS__});              \
        return __real_##name args;                 \
    }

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
// recorded as "EnableTexture" and "DisableTexture".
extern "C" void __real__ZN6vardel13EnableTextureEj(std::uint32_t id);
extern "C" void __wrap__ZN6vardel13EnableTextureEj(std::uint32_t id)
{
    record("EnableTexture", {double(id)});
    __real__ZN6vardel13EnableTextureEj(id);
}
extern "C" void __real__ZN6vardel14DisableTextureEv();
extern "C" void __wrap__ZN6vardel14DisableTextureEv()
{
    record("DisableTexture", {});
    __real__ZN6vardel14DisableTextureEv();
}
