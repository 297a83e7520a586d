// The blobs: the amber blob drawn twice at one place, turning about one
// tilted axis at two slightly different rates, the copies blended into each
// other on mid-grey, with the "cb.png" overlay on top.
//
// The depth test stays off and blending on as tunnel B leaves them, so the
// 8 192 triangles pile up in drawing order. The motion follows scene_time,
// so it runs at the same speed at any frame rate.
#include <GL/freeglut.h>

#include "geometry/geometry.h"
#include "runtime/demo_state.h"
#include "scenes/scenes.h"

static const float clear_grey = 0.45f;
static const float overlay_depth = -2.89f;

// Both blobs sit 120 units away; the light 50 units nearer, between them
// and the viewer.
static const float blob_distance = -120.0f;
static const float light_offset = 50.0f;
static const float blob_scale = 3.0f;

// Degrees per millisecond. The axis is not normalised: glRotatef does that.
static const float first_turn_rate = -0.02f;
static const float second_turn_rate = -1.0f / 51.0f;
static const Vec3 turn_axis = {0.7f, 1.0f, 0.4f};

static void set_blob_light()
{
    glLightfv(GL_LIGHT0, GL_AMBIENT, components(light_ambient_dim));
    glLightfv(GL_LIGHT0, GL_DIFFUSE, components(light_diffuse_white));
    glLightfv(GL_LIGHT0, GL_SPECULAR, components(light_specular_white));
}

static void turn_by(double angle)
{
    glRotatef(static_cast<float>(angle), turn_axis.x, turn_axis.y, turn_axis.z);
}

void scene_blobs()
{
    const double t = scene_time;
    glClearColor(clear_grey, clear_grey, clear_grey, 1.0f);
    set_blob_light();

    // The translation stays for the blobs: this scene never loads the
    // identity itself.
    glTranslatef(0.0f, 0.0f, blob_distance);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, light_offset);
    glLightfv(GL_LIGHT0, GL_POSITION, components(light_position_origin));
    glPopMatrix();

    turn_by(t * first_turn_rate);
    glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
    glScalef(blob_scale, blob_scale, blob_scale);
    draw_blob();
    // On top of the first turn, with no pop between: the second blob is
    // turned by the sum of both angles.
    turn_by(t * second_turn_rate);
    draw_blob();

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw_overlay(slot_cb, overlay_depth);
    glutSwapBuffers();
}
