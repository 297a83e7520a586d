// The offscreen host's frame loop: a virtual clock and the GLUT calls that
// the show makes inside the frame loop.
#include "hosts/headless/offscreen_host.h"

#include <GL/freeglut.h>

#include "hosts/glut_loop.h"
#include "platform/ticks.h"

namespace offscreen {

static std::uint32_t virtual_ticks = 0;
static long swaps = 0;
static Callback swap_hook = nullptr;

void set_ticks(std::uint32_t t) { virtual_ticks = t; }

void run_frame() { glut_loop::run_frame(); }
Callback display_routine() { return glut_loop::display_routine(); }
Callback idle_routine() { return glut_loop::idle_routine(); }
long swap_count() { return swaps; }
void on_swap(Callback hook) { swap_hook = hook; }

}  // namespace offscreen

// ---- the clock and the buffer swap (the callbacks are glut_loop's) ----

std::uint32_t tick_count() { return offscreen::virtual_ticks; }


void glutSwapBuffers()
{
    ++offscreen::swaps;
    if (offscreen::swap_hook != nullptr) {
        offscreen::swap_hook();
    }
    offscreen::swap_buffers();
}
