// Tunnel B: 45 plus-shaped rings of glowing panels facing the viewer,
// receding one unit per ring and stepping further from the view axis, their
// positions turning about it as the scene runs and each ring rolled by a
// wide swinging angle; the "tovl.png" overlay on top.
//
// All motion comes from tunnel_b_sweep and tunnel_b_spin, which advance once
// per idle call, so the tunnel moves at a speed that follows the frame rate.
// Light 0's colours and the front shininess of 20 are the ones the cube and
// puzzle scenes left: none of them is set here.
#include <GL/freeglut.h>

#include <cmath>

#include "geometry/geometry.h"
#include "runtime/demo_state.h"
#include "scenes/scenes.h"

static const float overlay_depth = -2.89f;

static const int ring_count = 45;
static const double ring_angle_factor = -0.04;                 // rad per unit of (45 - n) x S
static const double ring_radius_factor = 0.3333333333333333;   // 1/3 unit further out per ring
static const double roll_amplitude = 500.0;                    // degrees
static const float roll_rate = 0.002f;                         // rad per unit of n x P

// The light sits this deep in eye space; the rings do not share the move.
static const float light_depth = -120.0f;

// Four flat panels, not turned: together a cross 4 units across whose
// centre square is covered twice.
struct PanelOffset {
    float x, y, z;
};
static const PanelOffset cross_panels[4] = {
    {-1.0f, 0.0f, 0.0f},
    {1.0f, 0.0f, 0.0f},
    {0.0f, -1.0f, 0.0f},
    {0.0f, 1.0f, 0.0f},
};

static void set_up_blending()
{
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
    glEnable(GL_BLEND);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

static void place_light_and_material()
{
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, light_depth);
    glLightfv(GL_LIGHT0, GL_POSITION, components(light_position_origin));
    set_material(GL_FRONT_AND_BACK, glow_material);
    glLoadIdentity();
}

static void draw_cross()
{
    for (const PanelOffset& p : cross_panels) {
        glPushMatrix();
        glTranslatef(p.x, p.y, p.z);
        draw_panel(slot_ttx);
        glPopMatrix();
    }
}

// Ring n sits n / 3 from the axis and n units deep, turned (45 - n) x S x
// 0.04 radians from +y towards -x: the nearest rings turn the most.
static void draw_ring(int n, double sweep, float spin)
{
    const double angle = ((ring_count - n) * sweep) * ring_angle_factor;
    const float x = static_cast<float>(std::sin(angle) * n * ring_radius_factor);
    const float y = static_cast<float>(std::cos(angle) * n * ring_radius_factor);
    const float z = static_cast<float>(-n);
    const float roll = static_cast<float>(roll_amplitude * std::sin((n * static_cast<double>(spin)) * roll_rate));

    glPushMatrix();
    glTranslatef(x, y, z);
    glRotatef(roll, 0.0f, 0.0f, 1.0f);
    draw_cross();
    glPopMatrix();
}

void scene_tunnel_b()
{
    set_up_blending();
    place_light_and_material();
    const double sweep = tunnel_b_sweep;
    const float spin = tunnel_b_spin;
    for (int n = 0; n < ring_count; ++n) {
        draw_ring(n, sweep, spin);
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw_overlay(slot_tovl, overlay_depth);
    glutSwapBuffers();
}
