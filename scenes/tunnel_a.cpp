// Tunnel A: 45 square tubes of glowing panels, fanned out along a circle
// that widens as the scene runs, each rolled by a swinging angle, blended
// over one another with the depth test off; the "el.png" overlay on top.
//
// All motion comes from tunnel_a_sweep and tunnel_a_spin, which advance once
// per idle call, so the tunnel moves at a speed that follows the frame rate.
// No shininess is set here: OpenGL's initial 0 applies, so every wall that
// faces the light at all takes the full specular highlight.
#include <GL/freeglut.h>

#include <cmath>

#include "geometry/geometry.h"
#include "runtime/demo_state.h"
#include "scenes/scenes.h"

static const float overlay_depth = -2.89f;

static const int ring_count = 45;
// The rings stand at -1 until ring 25, then at -e: the exponent is an
// integer quotient, so the depth takes two values only.
static const int rings_per_depth_step = 25;
static const double ring_angle_factor = -0.02631578947368421;   // -1/38 rad per unit of i x S
static const double ring_radius_factor = 0.07692307692307693;   // 1/13
static const double roll_amplitude = 100.0;                     // degrees
static const float roll_rate = 0.002f;                          // rad per unit of i x P

// The light is placed by a translation that the rings do not share.
static const float scene_depth = -120.0f;
static const float light_offset = 50.0f;   // light 0 ends at z = -70 in eye space

// Four walls of a square tube around the ring's z axis, every normal
// turned towards that axis.
struct Wall {
    float tx, ty, tz;
    float angle, ax, ay, az;
};
static const Wall tube_walls[4] = {
    {-1.0f, 0.0f, 0.0f, 90.0f, 0.0f, 1.0f, 0.0f},    // x = -1, facing +x
    {1.0f, 0.0f, 0.0f, -90.0f, 0.0f, 1.0f, 0.0f},    // x = +1, facing -x
    {0.0f, -1.0f, 0.0f, -90.0f, 1.0f, 0.0f, 0.0f},   // y = -1, facing +y
    {0.0f, 1.0f, 0.0f, 90.0f, 1.0f, 0.0f, 0.0f},     // y = +1, facing -y
};

static void set_up_light_and_material()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glLightfv(GL_LIGHT0, GL_AMBIENT, components(light_ambient_dim));
    glLightfv(GL_LIGHT0, GL_DIFFUSE, components(light_diffuse_white));
    glLightfv(GL_LIGHT0, GL_SPECULAR, components(light_specular_white));
    set_material(GL_FRONT_AND_BACK, glow_material);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
    glEnable(GL_BLEND);
}

static void place_light()
{
    glTranslatef(0.0f, 0.0f, scene_depth);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, light_offset);
    glLightfv(GL_LIGHT0, GL_POSITION, components(light_position_origin));
    glPopMatrix();
    glLoadIdentity();
}

static void draw_tube()
{
    for (const Wall& w : tube_walls) {
        glPushMatrix();
        glTranslatef(w.tx, w.ty, w.tz);
        glRotatef(w.angle, w.ax, w.ay, w.az);
        draw_panel(slot_af);
        glPopMatrix();
    }
}

// Every ring sits S / 13 from the axis, ring i turned i x S / 38 radians
// from +y towards -x; ring 0 stays on +y.
static void draw_ring(int i, double sweep, float spin)
{
    const double angle = (i * sweep) * ring_angle_factor;
    const float x = static_cast<float>(std::sin(angle) * sweep * ring_radius_factor);
    const float y = static_cast<float>(std::cos(angle) * sweep * ring_radius_factor);
    const float z = static_cast<float>(-std::exp(static_cast<double>(i / rings_per_depth_step)));
    const float roll = static_cast<float>(roll_amplitude * std::sin((i * static_cast<double>(spin)) * roll_rate));

    glPushMatrix();
    glTranslatef(x, y, z);
    glRotatef(roll, 0.0f, 0.0f, 1.0f);
    draw_tube();
    glPopMatrix();
}

void scene_tunnel_a()
{
    set_up_light_and_material();
    place_light();
    const double sweep = tunnel_a_sweep;
    const float spin = tunnel_a_spin;
    for (int i = 0; i < ring_count; ++i) {
        draw_ring(i, sweep, spin);
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw_overlay(slot_el, overlay_depth);
    glutSwapBuffers();
}
