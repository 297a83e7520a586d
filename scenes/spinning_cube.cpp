// The spinning cube: a big cube turning inside seven shells of six smaller
// cubes, each shell lagging further behind, on white. Early on the group
// jumps to a new distance a few times; at the end it flies at the viewer.
#include <GL/freeglut.h>

#include <cmath>
#include <cstdint>

#include "geometry/geometry.h"
#include "platform/vardel.h"
#include "runtime/demo_state.h"
#include "scenes/scenes.h"

static const float overlay_depth = -2.89f;
static const float shininess = 20.0f;
static const float light_offset = 2.0f;   // light 0 sits this far in front of the eye

// The clock runs from just above 1 000 on the scene's first frame, so the
// big cube is already turned when it appears.
static const float cube_clock_origin = 51000.0f;
static const float spin_rate = 0.033333335f;            // degrees per ms, about 1/30
static const float spin_axis_x = 0.5f;
static const float spin_axis_y = 0.2f;
static const float spin_axis_z = 1.0f;

// Depth jumps: one 50-ms window every 3.3 s from the scene's start, and
// none from 69 s on. Every frame inside a window picks afresh.
static const float repick_origin = tunnel_a_end;   // the scene's start
static const std::int32_t repick_period = 3300;
static const std::int32_t repick_length = 50;
static const float repick_end = 69000.0f;
static const double depth_swing = 15.0;
static const double depth_centre = -70.0;

// The flight at the viewer over the scene's last 4.5 s.
static const float approach_start = spinning_cube_end - 4500.0f;
static const float approach_rate = 0.0125f;

// The shells: shell J sits 4.7 J + 5.5 from the centre, its cubes are the
// big cube scaled by 1 / (J + 1), and it turns back by 1 / (240 J) of the
// clock on top of the shells inside it.
static const int shell_count = 7;
static const int shell_divisor_step = 240;
static const float shell_spacing = 4.7f;
static const double shell_offset = 5.5;

static float cube_clock = 0.0f;
// Kept from frame to frame and from one visit of the scene to the next.
static float cube_depth = -70.0f;
static float big_cube_half_size = 5.0f;

// Product and sum are exact in double; the distance is rounded once.
static float shell_distance(int shell)
{
    return static_cast<float>(static_cast<double>(shell_spacing) * shell + shell_offset);
}

static float shell_half_size(int shell)
{
    return static_cast<float>(static_cast<double>(big_cube_half_size) / (shell + 1));
}

static void set_light_and_material()
{
    glLightfv(GL_LIGHT0, GL_AMBIENT, components(light_ambient_black));
    // No push or pop: the translation stays until the identity is loaded
    // again, and only the light position it produced matters.
    glTranslatef(0.0f, 0.0f, light_offset);
    glLightfv(GL_LIGHT0, GL_POSITION, components(light_position_origin));
    set_material(GL_FRONT, matte_material);
    glMaterialf(GL_FRONT, GL_SHININESS, shininess);
}

// sin of the millisecond count taken as radians serves as a pseudo-random
// number, so the depth lands somewhere between -85 and -55.
static void repick_depth(float t)
{
    const double since_origin = static_cast<double>(t) - repick_origin;
    const std::int32_t n = static_cast<std::int32_t>(std::floor(since_origin));
    const std::int32_t r = n % repick_period;
    if (r < repick_length && t < repick_end) {
        cube_depth = static_cast<float>(std::sin(static_cast<double>(t)) * depth_swing + depth_centre);
    }
}

static void place_group(float t)
{
    if (t >= approach_start && t < spinning_cube_end) {
        const double since_approach = static_cast<double>(t) - approach_start;
        glTranslatef(0.0f, 0.0f, static_cast<float>(since_approach * approach_rate));
    }
    glTranslatef(0.0f, 0.0f, cube_depth);
}

// Six cubes around the shell's centre, on +y, -x, -y, +x, +z and -z. The
// translations of one pass cancel, so the shell leaves only its rotation.
static void draw_shell_cubes(float m, float k)
{
    glTranslatef(0.0f, m, 0.0f);
    draw_cube_faces(k);
    glTranslatef(0.0f, -m, 0.0f);
    glTranslatef(-m, 0.0f, 0.0f);
    draw_cube_faces(k);
    glTranslatef(m, 0.0f, 0.0f);
    glTranslatef(0.0f, -m, 0.0f);
    draw_cube_faces(k);
    glTranslatef(0.0f, m, 0.0f);
    glTranslatef(m, 0.0f, 0.0f);
    draw_cube_faces(k);
    glTranslatef(-m, 0.0f, 0.0f);
    glTranslatef(0.0f, 0.0f, m);
    draw_cube_faces(k);
    glTranslatef(0.0f, 0.0f, -m);
    glTranslatef(0.0f, 0.0f, -m);
    draw_cube_faces(k);
    glTranslatef(0.0f, 0.0f, m);
}

// The shells' rotations share the big cube's axis and accumulate, with no
// push or pop, so each outer shell lags further behind.
static void draw_cube_group()
{
    glRotatef(static_cast<float>(static_cast<double>(cube_clock) * spin_rate), spin_axis_x,
              spin_axis_y, spin_axis_z);
    draw_cube_faces(big_cube_half_size);
    for (int shell = 1; shell <= shell_count; ++shell) {
        const int divisor = shell_divisor_step * shell;
        glRotatef(static_cast<float>(-static_cast<double>(cube_clock) / divisor), spin_axis_x,
                  spin_axis_y, spin_axis_z);
        draw_shell_cubes(shell_distance(shell), shell_half_size(shell));
    }
}

void scene_spinning_cube()
{
    const float t = scene_time;
    cube_clock = static_cast<float>(static_cast<double>(t) - cube_clock_origin);
    glClearColor(1.0f, 1.0f, 1.0f, 0.5f);
    set_light_and_material();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    vardel::EnableTexture(texture_table[slot_sticks8]);   // one binding for all 43 cubes
    glLoadIdentity();
    repick_depth(t);
    place_group(t);
    draw_cube_group();
    vardel::DisableTexture();
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    draw_overlay(slot_tentacle, overlay_depth);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glutSwapBuffers();
}
