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
static void advance_puzzle_phase()
{
    if (puzzle_phase <= 0.0f) {
        puzzle_step = puzzle_step_size;
    } else if (puzzle_phase >= puzzle_phase_max) {
        puzzle_step = -puzzle_step_size;
    }
    puzzle_phase = puzzle_phase + puzzle_step;
}

void frame_tick()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();

    const double ticks = static_cast<double>(tick_count());
    scene_time = static_cast<float>(ticks - start_ticks);
    const float t = scene_time;

    // Up to intro_end nothing is registered: scene_intro, which main
    // registered, stays in place.
    if (t > intro_end && t <= tunnel_a_end) {
        tunnel_a_spin = static_cast<float>(tunnel_a_spin + spin_step);
        tunnel_a_sweep += sweep_step;
        glutDisplayFunc(scene_tunnel_a);
    }
    if (t > tunnel_a_end && t <= spinning_cube_end) {
        glutDisplayFunc(scene_spinning_cube);
    }
    if (t > spinning_cube_end && t <= cube_lattice_end) {
        glutDisplayFunc(scene_cube_lattice);
    }
    if (t > cube_lattice_end && t <= puzzle_end) {
        advance_puzzle_phase();
        glutDisplayFunc(scene_puzzle);
    }
    if (t > puzzle_end && t <= tunnel_b_end) {
        tunnel_b_spin = static_cast<float>(tunnel_b_spin + spin_step);
        tunnel_b_sweep += sweep_step;
        glutDisplayFunc(scene_tunnel_b);
    }
    if (t > tunnel_b_end && t <= blobs_end) {
        glutDisplayFunc(scene_blobs);
    }
    if (t > blobs_end) {
        glutDisplayFunc(scene_outro);
    }

    glutPostRedisplay();
    glFlush();
}
