// The demo's clock and sequencer: the GLUT idle callback clears the frame,
// reads the clock, advances the few per-frame animation values and chooses
// the display routine of the scene whose window holds the time.
#include <GL/freeglut.h>

#include "platform/ticks.h"
#include "runtime/demo_state.h"
#include "scenes/scenes.h"

// Per-call steps. The spin steps are 64-bit constants added to 32-bit
// values (the sum rounds back to float); the puzzle step is a float.
static const double spin_step = 0.08;
static const double sweep_step = 0.02;
static const float puzzle_step_size = 0.03f;
static const float puzzle_phase_max = 28.0f;

float start_ticks = 0.0f;
float scene_time = 0.0f;
float tunnel_a_spin = 15.0f;
double tunnel_a_sweep = 0.0;
float puzzle_phase = 28.0f;
float puzzle_step = 0.0f;
float tunnel_b_spin = 15.0f;
double tunnel_b_sweep = 0.0;

void start_clock()
{
    start_ticks = static_cast<float>(tick_count());
}

// A triangle wave between 0 and 28: it turns only once it has reached or
// passed an end, so it dips just below 0 for one call at the lower turn.
void advance_puzzle()
{
    if (puzzle_phase <= 0.0f) {
        puzzle_step = puzzle_step_size;
    } else if (puzzle_phase >= puzzle_phase_max) {
        puzzle_step = -puzzle_step_size;
    }
    puzzle_phase = puzzle_phase + puzzle_step;
}

void advance_tunnel_a()
{
    tunnel_a_spin = static_cast<float>(tunnel_a_spin + spin_step);
    tunnel_a_sweep += sweep_step;
}

void advance_tunnel_b()
{
    tunnel_b_spin = static_cast<float>(tunnel_b_spin + spin_step);
    tunnel_b_sweep += sweep_step;
}

void frame_tick()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();

    const double ticks = static_cast<double>(tick_count());
    scene_time = static_cast<float>(ticks - start_ticks);

    // In the intro's window nothing is registered: scene_intro, which
    // start-up registered, stays in place. Every later scene is registered
    // again on every call.
    const ShowScene& scene = scene_at(scene_time);
    if (scene.display != scene_intro) {
        if (scene.advance != nullptr) {
            scene.advance();
        }
        glutDisplayFunc(scene.display);
    }

    glutPostRedisplay();
    glFlush();
}
