// The frame loop as GLUT runs it, for the hosts that have no GLUT of their
// own (headless and web): the callbacks the show registers, and one pass of
// the loop. The program's window host uses freeglut itself.
#pragma once

namespace glut_loop {

using Callback = void (*)();
using KeyCallback = void (*)(unsigned char, int, int);

// One pass of GLUT's loop: the idle callback, then the display routine in
// force if a redisplay was posted.
void run_frame();

Callback display_routine();
Callback idle_routine();
KeyCallback key_routine();

}  // namespace glut_loop
