// The intro: the title card fades in over black, holds, then flies at the
// viewer while the background flashes white and darkens to black.
//
// The card is blended by destination alpha, so its weight on screen is the
// alpha of the clear colour set one frame earlier: every change below shows
// one frame after it is made.
#include <GL/freeglut.h>

#include "geometry/geometry.h"
#include "runtime/demo_state.h"
#include "scenes/scenes.h"

static const float title_depth = -3.0f;

// Windows of scene_time, each open below and closed above.
static const float dark_end = 2000.0f;
static const float fade_in_end = 4500.0f;
static const float approach_start = 8500.0f;
static const float flash_start = 11000.0f;

static const float fade_in_rate = 0.0004f;          // alpha per ms: 0 to 1 over 2.5 s
static const float flash_grey_rate = 0.0005f;       // white to black over 2 s
static const float flash_alpha_rate = 0.001f;       // twice as fast: gone by 12 s
static const float approach_rate = 0.00066666666f;  // -3 to 0 over 4.5 s

static void set_intro_clear_colour(float t)
{
    const double since_dark = static_cast<double>(t) - dark_end;
    const double since_flash = static_cast<double>(t) - flash_start;
    if (t <= 0.0f) {
        return;   // before the clock moves the colour in force stays
    }
    if (t <= dark_end) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    } else if (t <= fade_in_end) {
        glClearColor(0.0f, 0.0f, 0.0f, static_cast<float>(since_dark * fade_in_rate));
    } else if (t <= flash_start) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    } else if (t <= intro_end) {
        const float grey = static_cast<float>(1.0 - since_flash * flash_grey_rate);
        const float alpha = static_cast<float>(1.0 - since_flash * flash_alpha_rate);
        glClearColor(grey, grey, grey, alpha);
    }
}

static void draw_title(float t)
{
    if (t > 0.0f && t <= approach_start) {
        draw_overlay(slot_ts2, title_depth);
    } else if (t > approach_start && t <= intro_end) {
        const double since_approach = static_cast<double>(t) - approach_start;
        draw_overlay(slot_ts2, static_cast<float>(since_approach * approach_rate + title_depth));
    } else {
        // Untranslated, the card lies in the eye plane and is clipped away.
        draw_overlay_untranslated(slot_ts2);
    }
}

void scene_intro()
{
    const float t = scene_time;
    set_intro_clear_colour(t);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA);
    glEnable(GL_BLEND);
    draw_title(t);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glutSwapBuffers();
}
