// The outro: the credits hold, fade to black, the screen stays black, and
// the process ends by itself once the show time passes 225 s.
//
// Like the title, the credits are blended by destination alpha, so the fade
// follows the clear colour of the frame before.
#include <GL/freeglut.h>

#include <cstdlib>

#include "geometry/geometry.h"
#include "runtime/demo_state.h"
#include "scenes/scenes.h"

static const float credits_depth = -3.0f;

// The hold and the fade (credits_hold_end, credits_fade_end) are windows of
// scene_time, each open below and closed above.
static const float fade_rate = 0.0002f;   // alpha per ms: 1 to 0 over 5 s

static void set_outro_clear_colour(float t)
{
    if (t > blobs_end && t <= credits_hold_end) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    } else if (t > credits_hold_end && t <= credits_fade_end) {
        const double since_hold = static_cast<double>(t) - credits_hold_end;
        glClearColor(0.0f, 0.0f, 0.0f, static_cast<float>(1.0 - since_hold * fade_rate));
    } else if (t > credits_fade_end) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

void scene_outro()
{
    const float t = scene_time;
    // Lit by ambient light alone: the blobs left the light 70 units away,
    // behind the card, and their amber material in force.
    glLightfv(GL_LIGHT0, GL_AMBIENT, components(light_ambient_white));
    glLightfv(GL_LIGHT0, GL_DIFFUSE, components(light_diffuse_white));
    glLightfv(GL_LIGHT0, GL_SPECULAR, components(light_specular_white));
    set_outro_clear_colour(t);
    if (t > show_end) {
        std::exit(0);   // before anything of this frame is drawn or swapped
    }
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA);
    glEnable(GL_BLEND);
    draw_overlay(slot_cred2, credits_depth);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glutSwapBuffers();
}
