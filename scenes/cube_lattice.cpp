// The cube lattice: an 8 x 8 x 8 chequerboard of cubes on white. It
// contracts towards its corner cube, snaps tight, the camera closes in,
// turns through 400 degrees and finally moves forward into the lattice.
#include <GL/freeglut.h>

#include "geometry/geometry.h"
#include "runtime/demo_state.h"
#include "scenes/scenes.h"

static const float overlay_depth = -2.89f;
static const float shininess = 20.0f;
static const float light_offset = 2.0f;   // light 0 sits this far in front of the eye

static const int lattice_size = 8;
static const float lattice_cube_half_size = 1.0f;

// Camera windows of scene_time, each open below and closed above.
static const float far_end = 88000.0f;
static const float close_in_end = 92000.0f;
static const float turn_end = 112000.0f;

// The camera keeps the lattice's corner a little below and left of centre.
static const float camera_x = -11.2f;
static const float camera_y = -11.0f;
static const float far_z = -64.0f;
static const float near_z = -14.0f;
static const float close_in_rate = 0.0125f;   // -64 to -14 over 4 s
static const float turn_rate = 0.02f;         // 400 degrees over 20 s
static const float turn_angle = 400.0f;
static const float enter_rate = 0.005f;       // -14 to +1 over 3 s
static const float turn_axis_x = 0.5f;
static const float turn_axis_y = 0.8f;
static const float turn_axis_z = 1.0f;

// The spacing shrinks from 7.5 to about 5.17 while the camera is far, then
// snaps to 2.5. The 2.523 that comes first survives only at exactly the
// scene's last possible moment, where the 2.5 rule has already ended.
static const float lattice_start = spinning_cube_end;
static const float spacing_default = 2.523f;
static const float spacing_start = 7.5f;
static const float spacing_shrink_rate = 0.00066666666f;   // about 1 / 1500 per ms
static const float spacing_tight = 2.5f;

static void set_light_and_material()
{
    glPushMatrix();
    glLightfv(GL_LIGHT0, GL_AMBIENT, components(light_ambient_black));
    glTranslatef(0.0f, 0.0f, light_offset);
    glLightfv(GL_LIGHT0, GL_POSITION, components(light_position_origin));
    glPopMatrix();
    set_material(GL_FRONT, matte_material);
    glMaterialf(GL_FRONT, GL_SHININESS, shininess);
}

// In the turning windows the rotation comes first, so the lattice swings
// about the eye rather than about its own centre.
static void place_camera(float t)
{
    const double td = t;
    if (t <= far_end) {
        glTranslatef(camera_x, camera_y, far_z);
    } else if (t <= close_in_end) {
        glTranslatef(camera_x, camera_y,
                     static_cast<float>((td - far_end) * close_in_rate + far_z));
    } else if (t <= turn_end) {
        glRotatef(static_cast<float>((td - close_in_end) * turn_rate), turn_axis_x, turn_axis_y,
                  turn_axis_z);
        glTranslatef(camera_x, camera_y, near_z);
    } else {
        glRotatef(turn_angle, turn_axis_x, turn_axis_y, turn_axis_z);
        glTranslatef(camera_x, camera_y, static_cast<float>((td - turn_end) * enter_rate + near_z));
    }
}

static float lattice_spacing_at(float t)
{
    float lattice_spacing = spacing_default;
    if (t <= far_end) {
        lattice_spacing =
            static_cast<float>(spacing_start - (static_cast<double>(t) - lattice_start) * spacing_shrink_rate);
    }
    if (t > far_end && t < cube_lattice_end) {
        lattice_spacing = spacing_tight;
    }
    return lattice_spacing;
}

// Cube (i, j, k) sits at (k, j, i) steps from the corner; neighbours along
// any axis alternate between the two images.
static void draw_lattice(float lattice_spacing)
{
    const double step = lattice_spacing;
    for (int i = 0; i < lattice_size; ++i) {
        for (int j = 0; j < lattice_size; ++j) {
            for (int k = 0; k < lattice_size; ++k) {
                glPushMatrix();
                glTranslatef(static_cast<float>(k * step), static_cast<float>(j * step),
                             static_cast<float>(i * step));
                draw_cube(lattice_cube_half_size, (i + j + k) % 2);
                glPopMatrix();
            }
        }
    }
}

void scene_cube_lattice()
{
    const float t = scene_time;
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    set_light_and_material();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glLoadIdentity();
    place_camera(t);
    draw_lattice(lattice_spacing_at(t));
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    draw_overlay(slot_cubes, overlay_depth);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glutSwapBuffers();
}
