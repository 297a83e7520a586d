// The part of start-up that every host shares: the render state and the
// images, the three callbacks, then the zero of the clock. Loading happens
// before the zero, so a slow start does not shorten the intro.
#include <GL/freeglut.h>

#include "runtime/demo_state.h"
#include "scenes/scenes.h"

void begin_show()
{
    init_render_state();
    glutDisplayFunc(scene_intro);
    glutIdleFunc(frame_tick);
    glutKeyboardFunc(on_key);
    start_clock();
}
