// The cases, compiled once per side (FIXED_GL_CASES_SIDE names it). Each one
// draws what a scene of the show draws in miniature: lit and unlit, light 0
// positional and directional, unit and unnormalised normals, emission, the
// blend functions with destination alpha, textures with trilinear mipmaps,
// GL_QUADS and GL_POLYGON, the matrix stack, front and back materials.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/fixed_gl/cases.h"

namespace FIXED_GL_CASES_SIDE {

namespace {

const float pi = 3.14159265f;

struct Colours {
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emission[4];
};

const Colours plain = {{0.2f, 0.2f, 0.2f, 1.0f}, {0.8f, 0.8f, 0.8f, 1.0f}, {0, 0, 0, 1}, {0, 0, 0, 1}};
const Colours shiny_blue = {{0.1f, 0.1f, 0.3f, 1.0f}, {0.2f, 0.4f, 0.9f, 1.0f}, {0.9f, 0.9f, 0.9f, 1.0f}, {0, 0, 0, 1}};
const Colours amber = {{0.9f, 0.6f, 0.0f, 0.7f}, {0.9f, 0.6f, 0.0f, 0.7f}, {0.1f, 0.1f, 0.1f, 0.7f}, {0, 0, 0, 0.7f}};
const Colours glow = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0.9f, 0.9f, 0.9f, 1.0f}, {0.95f, 0.65f, 0.0f, 1.0f}};
const Colours garish = {{1, 0, 1, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}, {0.5f, 0, 0.5f, 1}};

void set_colours(GLenum face, const Colours& c, float shininess)
{
    glMaterialfv(face, GL_AMBIENT, c.ambient);
    glMaterialfv(face, GL_DIFFUSE, c.diffuse);
    glMaterialfv(face, GL_SPECULAR, c.specular);
    glMaterialfv(face, GL_EMISSION, c.emission);
    glMaterialf(face, GL_SHININESS, shininess);
}

// The show's projection and a lit start: light 0 at the eye.
void begin(int width, int height, float clear_alpha = 1.0f)
{
    glViewport(0, 0, width, height);
    glClearColor(0.1f, 0.15f, 0.2f, clear_alpha);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(1.3333f), 0.001, 250.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    const float white[4] = {1, 1, 1, 1};
    const float origin[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    glLightfv(GL_LIGHT0, GL_POSITION, origin);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
}

// A patch of a sphere of radius r facing the viewer, as a grid of quads
// whose normals are the unit radius times normal_length.
void sphere_patch(float r, int steps, float normal_length)
{
    glBegin(GL_QUADS);
    for (int i = 0; i < steps; ++i) {
        for (int j = 0; j < steps; ++j) {
            const int corners[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
            for (const auto& c : corners) {
                const float theta = (static_cast<float>(c[0]) / steps - 0.5f) * 1.6f;
                const float phi = (static_cast<float>(c[1]) / steps - 0.5f) * 1.2f;
                const float x = std::sin(theta) * std::cos(phi);
                const float y = std::sin(phi);
                const float z = std::cos(theta) * std::cos(phi);
                glNormal3f(x * normal_length, y * normal_length, z * normal_length);
                glTexCoord2f(static_cast<float>(c[0]) / steps, static_cast<float>(c[1]) / steps);
                glVertex3f(x * r, y * r, z * r);
            }
        }
    }
    glEnd();
}

// A cube of half size h with one normal per face given before its four
// corners: the normal is the current one for all of them.
void cube(float h)
{
    // Normal, then two axes across the face with u x v = normal, so the
    // corners run counter-clockwise seen from outside.
    static const float faces[6][3][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    static const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    glBegin(GL_QUADS);
    for (const auto& f : faces) {
        glNormal3f(f[0][0], f[0][1], f[0][2]);
        for (const auto& k : corners) {
            glTexCoord2f((k[0] + 1) / 2, (k[1] + 1) / 2);
            glVertex3f(h * (f[0][0] + k[0] * f[1][0] + k[1] * f[2][0]), h * (f[0][1] + k[0] * f[1][1] + k[1] * f[2][1]),
                       h * (f[0][2] + k[0] * f[1][2] + k[1] * f[2][2]));
        }
    }
    glEnd();
}

// An image with detail at every scale, non-power-of-two like the show's,
// with alpha falling from left to right.
std::vector<std::uint8_t> test_image(int w, int h)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            const bool check = ((x / 4) + (y / 4)) % 2 == 0;
            p[0] = static_cast<std::uint8_t>(check ? 255 : 40);
            p[1] = static_cast<std::uint8_t>(x * 255 / (w - 1));
            p[2] = static_cast<std::uint8_t>(y * 255 / (h - 1));
            p[3] = static_cast<std::uint8_t>(255 - x * 200 / (w - 1));
        }
    }
    return rgba;
}

// As the texture library loads an image: clamped, trilinear, every level
// down to 1 x 1 made here by 2 x 2 means, or by GL when generate is set.
GLuint load_texture(bool generate)
{
    int w = 90, h = 70;
    std::vector<std::uint8_t> level = test_image(w, h);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (generate) {
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        return texture;
    }
    for (GLint n = 0;; ++n) {
        glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        if (w == 1 && h == 1) {
            break;
        }
        const int hw = w > 1 ? w / 2 : 1, hh = h > 1 ? h / 2 : 1;
        std::vector<std::uint8_t> half(static_cast<std::size_t>(hw) * hh * 4);
        for (int y = 0; y < hh; ++y) {
            for (int x = 0; x < hw; ++x) {
                const int x0 = w > 1 ? 2 * x : 0, x1 = w > 1 ? 2 * x + 1 : 0;
                const int y0 = h > 1 ? 2 * y : 0, y1 = h > 1 ? 2 * y + 1 : 0;
                for (int c = 0; c < 4; ++c) {
                    const unsigned sum = level[(static_cast<std::size_t>(y0) * w + x0) * 4 + c] +
                                         level[(static_cast<std::size_t>(y0) * w + x1) * 4 + c] +
                                         level[(static_cast<std::size_t>(y1) * w + x0) * 4 + c] +
                                         level[(static_cast<std::size_t>(y1) * w + x1) * 4 + c];
                    half[(static_cast<std::size_t>(y) * hw + x) * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
                }
            }
        }
        level.swap(half);
        w = hw;
        h = hh;
    }
    return texture;
}

// A floor running away from the viewer, so the texture is minified through
// many levels.
void slanted_floor()
{
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 1.0f, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-3.0f, -1.0f, -2.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(3.0f, -1.0f, -2.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(3.0f, -1.0f, -40.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-3.0f, -1.0f, -40.0f);
    glEnd();
}

// ---- the cases ----

// Unlit: the current colour, per vertex and interpolated, or one for all.
void unlit_colours(int w, int h)
{
    begin(w, h);
    glDisable(GL_LIGHTING);
    glTranslatef(0.0f, 0.0f, -5.0f);
    glBegin(GL_QUADS);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex3f(-2.0f, -1.5f, -1.0f);
    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex3f(0.5f, -1.5f, -1.0f);
    glColor4f(0.0f, 0.0f, 1.0f, 0.5f);
    glVertex3f(0.5f, 1.5f, -1.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    glVertex3f(-2.0f, 1.5f, -1.0f);
    glEnd();
    glTranslatef(1.0f, 0.0f, 0.0f);
    glRotatef(30.0f, 0.3f, 1.0f, 0.1f);
    glColor4f(1.0f, 0.5f, 0.25f, 1.0f);
    cube(1.0f);
}

void positional_light_unit_normals(int w, int h)
{
    begin(w, h);
    set_colours(GL_FRONT_AND_BACK, shiny_blue, 20.0f);
    glTranslatef(0.0f, 0.0f, -4.0f);
    sphere_patch(2.0f, 12, 1.0f);
}

void directional_light(int w, int h)
{
    begin(w, h);
    const float direction[4] = {0.6f, 0.8f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    set_colours(GL_FRONT_AND_BACK, shiny_blue, 30.0f);
    glTranslatef(0.0f, 0.0f, -4.0f);
    sphere_patch(2.0f, 12, 1.0f);
}

// As the blobs: a scaled model-view, and normals far from unit length whose
// length brightens the diffuse and specular terms past 1.
void unnormalised_normals(int w, int h)
{
    begin(w, h);
    set_colours(GL_FRONT_AND_BACK, amber, 50.0f);
    glTranslatef(-1.1f, 0.0f, -6.0f);
    glPushMatrix();
    glScalef(0.5f, 0.5f, 0.5f);
    sphere_patch(2.0f, 10, 0.3f);
    glPopMatrix();
    glTranslatef(2.2f, 0.0f, 0.0f);
    glScalef(0.5f, 0.5f, 0.5f);
    sphere_patch(2.0f, 10, 2.5f);
}

// The light placed by the model-view in force when it is given, then the
// model-view moved on: the light stays where it was put.
void light_placed_by_modelview(int w, int h)
{
    begin(w, h);
    const float origin[4] = {0, 0, 0, 1};
    set_colours(GL_FRONT, shiny_blue, 10.0f);
    glTranslatef(0.0f, 0.0f, -20.0f);
    glPushMatrix();
    glTranslatef(3.0f, 2.0f, 17.0f);
    glLightfv(GL_LIGHT0, GL_POSITION, origin);
    glPopMatrix();
    glRotatef(-20.0f, 1.0f, 0.0f, 0.0f);
    glScalef(6.0f, 6.0f, 6.0f);
    sphere_patch(1.0f, 12, 1.0f);
}

void emission_and_light_off(int w, int h)
{
    begin(w, h);
    set_colours(GL_FRONT_AND_BACK, glow, 40.0f);
    glTranslatef(-1.2f, 0.0f, -5.0f);
    sphere_patch(1.0f, 8, 1.0f);
    glDisable(GL_LIGHT0);
    glTranslatef(2.4f, 0.0f, 0.0f);
    set_colours(GL_FRONT_AND_BACK, shiny_blue, 40.0f);
    sphere_patch(1.0f, 8, 1.0f);
}

// The blob's way: triangles as GL_POLYGON, blended by their own colour
// with no depth test.
void polygon_src_colour_blend(int w, int h)
{
    begin(w, h, 1.0f);
    glClearColor(0.45f, 0.45f, 0.45f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
    set_colours(GL_FRONT_AND_BACK, amber, 50.0f);
    glTranslatef(0.0f, 0.0f, -8.0f);
    for (int k = 0; k < 2; ++k) {
        glRotatef(25.0f, 0.7f, 1.0f, 0.4f);
        const int sides = 7;
        glBegin(GL_POLYGON);
        for (int i = 0; i < sides; ++i) {
            const float a = 2.0f * pi * static_cast<float>(i) / sides;
            const float x = 2.5f * std::cos(a), y = 2.5f * std::sin(a);
            glNormal3f(x, y, 1.5f + static_cast<float>(i) * 0.3f);
            glVertex3f(x, y, 0.0f);
        }
        glEnd();
    }
}

void src_alpha_blend(int w, int h)
{
    begin(w, h);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTranslatef(0.0f, 0.0f, -5.0f);
    set_colours(GL_FRONT_AND_BACK, shiny_blue, 20.0f);
    cube(1.0f);
    set_colours(GL_FRONT_AND_BACK, amber, 20.0f);
    glRotatef(40.0f, 1.0f, 1.0f, 0.0f);
    cube(1.2f);
}

// The title's way: a textured card weighted by the alpha the framebuffer was
// cleared with.
void dst_alpha_blend_textured(int w, int h)
{
    begin(w, h, 0.4f);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA);
    const float white[4] = {1, 1, 1, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, white);
    set_colours(GL_FRONT_AND_BACK, plain, 0.0f);
    const GLuint texture = load_texture(false);
    glEnable(GL_TEXTURE_2D);
    glTranslatef(0.0f, 0.0f, -3.0f);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    const float corners[4][4] = {{0, 1, -1.6f, -1.2f}, {1, 1, 1.6f, -1.2f}, {1, 0, 1.6f, 1.2f}, {0, 0, -1.6f, 1.2f}};
    for (const auto& c : corners) {
        glTexCoord2f(c[0], c[1]);
        glVertex3f(c[2], c[3], 0.0f);
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &texture);
}

void textured_trilinear_floor(int w, int h)
{
    begin(w, h);
    set_colours(GL_FRONT_AND_BACK, plain, 0.0f);
    const GLuint texture = load_texture(false);
    glEnable(GL_TEXTURE_2D);
    slanted_floor();
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &texture);
}

void textured_generated_mipmaps(int w, int h)
{
    begin(w, h);
    set_colours(GL_FRONT_AND_BACK, shiny_blue, 8.0f);
    const GLuint texture = load_texture(true);
    glEnable(GL_TEXTURE_2D);
    slanted_floor();
    glTranslatef(0.0f, 0.5f, -6.0f);
    glRotatef(35.0f, 1.0f, 1.0f, 0.0f);
    cube(1.0f);
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &texture);
}

// Texture object 0 is incomplete in GL 1.x, so texturing is as if off.
void texture_zero_draws_untextured(int w, int h)
{
    begin(w, h);
    set_colours(GL_FRONT_AND_BACK, shiny_blue, 20.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_TEXTURE_2D);
    glTranslatef(0.0f, 0.0f, -5.0f);
    glRotatef(30.0f, 1.0f, 1.0f, 0.0f);
    cube(1.0f);
    glDisable(GL_TEXTURE_2D);
}

// The lattice's way: cubes placed by pushed and popped translations,
// turned, depth-tested.
void matrix_stack_lattice(int w, int h)
{
    begin(w, h);
    set_colours(GL_FRONT, shiny_blue, 16.0f);
    glTranslatef(0.0f, 0.0f, -12.0f);
    glRotatef(25.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(-35.0f, 0.0f, 1.0f, 0.0f);
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            for (int k = -1; k <= 1; ++k) {
                glPushMatrix();
                glTranslatef(2.5f * static_cast<float>(i), 2.5f * static_cast<float>(j), 2.5f * static_cast<float>(k));
                glRotatef(static_cast<float>(10 * (i + 2 * j + 3 * k)), 0.0f, 0.0f, 1.0f);
                cube(0.8f);
                glPopMatrix();
            }
        }
    }
}

// With two-sided lighting off (the default) the front material lights both
// faces: a back material, however garish, shows nowhere.
void front_and_back_materials(int w, int h)
{
    begin(w, h);
    set_colours(GL_FRONT_AND_BACK, plain, 0.0f);
    set_colours(GL_BACK, garish, 5.0f);
    set_colours(GL_FRONT, shiny_blue, 12.0f);
    glTranslatef(0.0f, 0.0f, -6.0f);
    glRotatef(60.0f, 0.0f, 1.0f, 0.0f);
    // Seen from behind: its back faces the viewer.
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex3f(-2.0f, -1.5f, 0.0f);
    glVertex3f(-2.0f, 1.5f, 0.0f);
    glVertex3f(2.0f, 1.5f, 0.0f);
    glVertex3f(2.0f, -1.5f, 0.0f);
    glEnd();
    glRotatef(-120.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(0.0f, 0.0f, 1.0f);
    cube(0.7f);
}

// The spinning cube's way: many cubes turned about one slanted axis, lit by
// a light at the eye with no ambient of its own, no face culled. Along every
// outline the face behind meets the face in front at almost the same depth,
// and which wins shows as a dark fringe. Drawn in a viewport and a scissor
// box off the centre, whose placement matters when the layer draws upside
// down.
void cube_outlines(int w, int h)
{
    begin(w, h);
    glClearColor(1.0f, 1.0f, 1.0f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float black[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    set_colours(GL_FRONT, amber, 20.0f);
    glViewport(7, 5, w - 20, h - 12);
    glScissor(3, 9, w - 9, h - 20);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.95f, 0.95f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glTranslatef(0.0f, 0.0f, -70.0f);
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 4; ++j) {
            glPushMatrix();
            glTranslatef(9.0f * static_cast<float>(i) - 22.5f, 9.0f * static_cast<float>(j) - 13.5f, 0.0f);
            glRotatef(17.0f + 23.7f * static_cast<float>(i * 4 + j), 0.5f, 0.2f, 1.0f);
            cube(2.0f + 0.35f * static_cast<float>((i + j) % 3));
            glPopMatrix();
        }
    }
    glDisable(GL_SCISSOR_TEST);
}

// Unlit bands whose edges run exactly through pixel centres: GL's fill
// rule alone decides which band owns each of those rows and columns.
void edges_through_pixel_centres(int w, int h)
{
    begin(w, h);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float rows[4] = {20.5f, 61.5f, 90.5f, 131.5f};
    const float colours[3][3] = {{0.9f, 0.2f, 0.1f}, {0.1f, 0.7f, 0.3f}, {0.2f, 0.3f, 0.9f}};
    const float left = 30.5f * 2.0f / static_cast<float>(w) - 1.0f;
    const float right = 170.5f * 2.0f / static_cast<float>(w) - 1.0f;
    glBegin(GL_QUADS);
    for (int band = 0; band < 3; ++band) {
        const float bottom = rows[band] * 2.0f / static_cast<float>(h) - 1.0f;
        const float top = rows[band + 1] * 2.0f / static_cast<float>(h) - 1.0f;
        glColor3f(colours[band][0], colours[band][1], colours[band][2]);
        glVertex3f(left, bottom, 0.0f);
        glVertex3f(right, bottom, 0.0f);
        glVertex3f(right, top, 0.0f);
        glVertex3f(left, top, 0.0f);
    }
    glEnd();
}

}  // namespace

const fixed_gl_cases::Case cases[] = {


    {"unlit_colours", unlit_colours},
    {"positional_light_unit_normals", positional_light_unit_normals},
    {"directional_light", directional_light},
    {"unnormalised_normals", unnormalised_normals},
    {"light_placed_by_modelview", light_placed_by_modelview},
    {"emission_and_light_off", emission_and_light_off},
    {"polygon_src_colour_blend", polygon_src_colour_blend},
    {"src_alpha_blend", src_alpha_blend},
    {"dst_alpha_blend_textured", dst_alpha_blend_textured},
    {"textured_trilinear_floor", textured_trilinear_floor},
    {"textured_generated_mipmaps", textured_generated_mipmaps},
    {"texture_zero_draws_untextured", texture_zero_draws_untextured},
    {"matrix_stack_lattice", matrix_stack_lattice},
    {"front_and_back_materials", front_and_back_materials},
    {"cube_outlines", cube_outlines},
    {"edges_through_pixel_centres", edges_through_pixel_centres},
};
const int case_count = static_cast<int>(sizeof cases / sizeof cases[0]);

namespace {

std::vector<float> get_floats(GLenum pname, int count)
{
    std::vector<float> values(static_cast<std::size_t>(count));
    glGetFloatv(pname, values.data());
    return values;
}

std::vector<float> modelview_after_transforms()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.5f, -1.25f, -120.0f);
    glRotatef(7.806406f, 0.7f, 1.0f, 0.4f);
    glPushMatrix();
    glScalef(100.0f, 100.0f, 100.0f);
    glPopMatrix();
    glRotatef(-33.3f, 0.0f, 0.0f, 1.0f);
    glRotatef(12.5f, 0.0f, -1.0f, 0.0f);
    glRotatef(200.0f, 1.0f, 0.0f, 0.0f);
    glScalef(3.0f, 3.0f, 3.0f);
    glTranslatef(0.1f, 0.2f, 0.3f);
    return get_floats(GL_MODELVIEW_MATRIX, 16);
}

std::vector<float> projection_of_perspective()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(1.3333f), 0.001, 250.0);
    glMatrixMode(GL_MODELVIEW);
    return get_floats(GL_PROJECTION_MATRIX, 16);
}

// Where the blobs put their light: fixed by the model-view at the call.
std::vector<float> light_position_fixed_when_given()
{
    const float origin[4] = {0, 0, 0, 1};
    const float direction[4] = {1, 2, 2, 0};
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -120.0f);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, 50.0f);
    glLightfv(GL_LIGHT0, GL_POSITION, origin);
    glPopMatrix();
    std::vector<float> values(8);
    glGetLightfv(GL_LIGHT0, GL_POSITION, values.data());
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glGetLightfv(GL_LIGHT0, GL_POSITION, values.data() + 4);
    return values;
}

std::vector<float> materials_front_and_back()
{
    const float a[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float b[4] = {0.9f, 0.8f, 0.7f, 0.6f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, a);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, a);
    glMaterialfv(GL_BACK, GL_DIFFUSE, b);
    glMaterialfv(GL_FRONT, GL_SPECULAR, b);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50.0f);
    glMaterialf(GL_BACK, GL_SHININESS, 5.0f);
    std::vector<float> values;
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        for (GLenum pname : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION, GL_SHININESS}) {
            float v[4] = {-1, -1, -1, -1};
            glGetMaterialfv(face, pname, v);
            values.insert(values.end(), v, v + (pname == GL_SHININESS ? 1 : 4));
        }
    }
    return values;
}

// The current normal and texture coordinate stay for later vertices.
std::vector<float> current_vertex_values()
{
    glBegin(GL_QUADS);
    glNormal3f(0.5f, -2.0f, 3.0f);
    glTexCoord2f(0.25f, 0.75f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glEnd();
    std::vector<float> values = get_floats(GL_CURRENT_NORMAL, 3);
    const std::vector<float> texcoord = get_floats(GL_CURRENT_TEXTURE_COORDS, 4);
    values.insert(values.end(), texcoord.begin(), texcoord.end());
    return values;
}

std::vector<float> errors_raised()
{
    std::vector<float> errors;
    auto note = [&errors]() { errors.push_back(static_cast<float>(glGetError())); };
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();   // underflow
    note();
    glBegin(GL_QUADS);
    glBegin(GL_QUADS);   // nested
    glEnd();
    note();
    glEnd();   // no glBegin
    note();
    glBegin(GL_QUADS);
    glLoadIdentity();   // not allowed inside
    glEnd();
    note();
    glMaterialf(GL_FRONT, GL_SHININESS, 200.0f);   // above 128
    note();
    for (int i = 0; i < 31; ++i) {
        glPushMatrix();
    }
    note();
    glPushMatrix();   // beyond 32 deep
    note();
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    errors.push_back(static_cast<float>(depth));
    return errors;
}

// The viewport and scissor box read back as they were given, whichever way
// up the layer draws.
std::vector<float> viewport_and_scissor()
{
    glViewport(3, 5, 120, 90);
    glScissor(10, 20, 30, 40);
    GLint box[8] = {};
    glGetIntegerv(GL_VIEWPORT, box);
    glGetIntegerv(GL_SCISSOR_BOX, box + 4);
    return std::vector<float>(box, box + 8);
}

}  // namespace

const fixed_gl_cases::Query queries[] = {
    {"modelview_after_transforms", modelview_after_transforms},
    {"projection_of_perspective", projection_of_perspective},
    {"light_position_fixed_when_given", light_position_fixed_when_given},
    {"materials_front_and_back", materials_front_and_back},
    {"current_vertex_values", current_vertex_values},
    {"errors_raised", errors_raised},
    {"viewport_and_scissor", viewport_and_scissor},
};
const int query_count = static_cast<int>(sizeof queries / sizeof queries[0]);

std::vector<std::uint8_t> read_pixels(int width, int height)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

unsigned gl_error()
{
    return glGetError();
}

}  // namespace FIXED_GL_CASES_SIDE
