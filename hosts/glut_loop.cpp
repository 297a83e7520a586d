// The GLUT calls the show makes to register its callbacks and ask for a
// redisplay, and the pass that runs them.
#include "hosts/glut_loop.h"

#include <GL/freeglut.h>

namespace glut_loop {

static Callback display_callback = nullptr;
static Callback idle_callback = nullptr;
static KeyCallback key_callback = nullptr;
static bool redisplay_posted = false;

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
KeyCallback key_routine() { return key_callback; }

}  // namespace glut_loop

void glutDisplayFunc(void (*callback)()) { glut_loop::display_callback = callback; }
void glutIdleFunc(void (*callback)()) { glut_loop::idle_callback = callback; }
void glutKeyboardFunc(void (*callback)(unsigned char, int, int)) { glut_loop::key_callback = callback; }
void glutPostRedisplay() { glut_loop::redisplay_posted = true; }
