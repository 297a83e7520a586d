// The offscreen host's frame loop: a virtual clock and the GLUT calls that
// the show makes inside the frame loop.
#include "platform/offscreen_host.h"

#include <GL/freeglut.h>

#include "platform/ticks.h"

namespace offscreen {

static std::uint32_t virtual_ticks = 0;
static Callback display_callback = nullptr;
static Callback idle_callback = nullptr;
static bool redisplay_posted = false;
static long swaps = 0;
static Callback swap_hook = nullptr;

void set_ticks(std::uint32_t t) { virtual_ticks = t; }

void run_frame()
{
    if (idle_callback != nullptr) {
        idle_callback();
    }
    if (redisplay_posted && display_callback != nullptr) {
        redisplay_posted = false;
        display_callback();
    }
}

Callback display_routine() { return display_callback; }
Callback idle_routine() { return idle_callback; }
long swap_count() { return swaps; }
void on_swap(Callback hook) { swap_hook = hook; }

}  // namespace offscreen

// ---- what the show needs from GLUT and the clock inside the frame loop ----

std::uint32_t tick_count() { return offscreen::virtual_ticks; }

void glutDisplayFunc(void (*callback)()) { offscreen::display_callback = callback; }
void glutIdleFunc(void (*callback)()) { offscreen::idle_callback = callback; }
void glutKeyboardFunc(void (*)(unsigned char, int, int)) {}
void glutPostRedisplay() { offscreen::redisplay_posted = true; }

void glutSwapBuffers()
{
    ++offscreen::swaps;
    if (offscreen::swap_hook != nullptr) {
        offscreen::swap_hook();
    }
    offscreen::swap_buffers();
}
