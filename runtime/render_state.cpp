// The GL state that holds for the whole run, the named colour sets the
// scenes light and colour with, and the table of the nineteen textures.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>

#include "platform/vardel.h"
#include "runtime/demo_state.h"

// The projection keeps the 4:3 shape whatever the window's size. The aspect
// ratio is the float 1.3333 widened to double, not 4/3.
static const double field_of_view = 45.0;
static const double aspect_ratio = static_cast<double>(1.3333f);
static const double near_plane = 0.001;
static const double far_plane = 250.0;

TextureId texture_table[texture_slots] = {};

const Colour4 light_ambient_dim = {0.3f, 0.3f, 0.3f, 1.0f};
const Colour4 light_ambient_black = {0.0f, 0.0f, 0.0f, 1.0f};
const Colour4 light_ambient_white = {1.0f, 1.0f, 1.0f, 1.0f};
const Colour4 light_diffuse_white = {1.0f, 1.0f, 1.0f, 1.0f};
const Colour4 light_specular_white = {1.0f, 1.0f, 1.0f, 1.0f};
const Colour4 light_position_origin = {0.0f, 0.0f, 0.0f, 1.0f};

const MaterialSet glow_material = {
    {0.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
    {0.9f, 0.9f, 0.9f, 1.0f},
    {0.95f, 0.65f, 0.0f, 1.0f},
};
const MaterialSet matte_material = {
    {1.0f, 1.0f, 1.0f, 1.0f},
    {1.0f, 1.0f, 1.0f, 1.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
};
const MaterialSet amber_material = {
    {0.9f, 0.6f, 0.0f, 0.7f},
    {0.9f, 0.6f, 0.0f, 0.7f},
    {0.1f, 0.1f, 0.1f, 0.7f},
    {0.0f, 0.0f, 0.0f, 0.7f},
};

void set_material(unsigned int faces, const MaterialSet& material)
{
    glMaterialfv(faces, GL_AMBIENT, components(material.ambient));
    glMaterialfv(faces, GL_DIFFUSE, components(material.diffuse));
    glMaterialfv(faces, GL_SPECULAR, components(material.specular));
    glMaterialfv(faces, GL_EMISSION, components(material.emission));
}

static void load_textures()
{
    for (const TextureFile& image : texture_files) {
        texture_table[image.slot] = vardel::LoadTexture(image.file);
        if (texture_table[image.slot] == texture_failed) {
            std::fputs(image.message, stderr);
            std::fputc('\n', stderr);
            std::fflush(stderr);
        }
    }
}

void init_render_state()
{
    // Black with no alpha stored: the intro weights its title by the alpha it
    // was cleared with, and sets its own only for the frame after. An opaque
    // start would flash the whole title for one frame before its 2-s fade-in.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(field_of_view, aspect_ratio, near_plane, far_plane);
    glMatrixMode(GL_MODELVIEW);

    // The model-view matrix is still the identity: light 0 starts at the eye.
    glLightfv(GL_LIGHT0, GL_AMBIENT, components(light_ambient_dim));
    glLightfv(GL_LIGHT0, GL_DIFFUSE, components(light_diffuse_white));
    glLightfv(GL_LIGHT0, GL_SPECULAR, components(light_specular_white));
    glLightfv(GL_LIGHT0, GL_POSITION, components(light_position_origin));

    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glShadeModel(GL_SMOOTH);
    glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
    glEnable(GL_BLEND);

    load_textures();
}
