// The window as the show wants it, for the hosts that have one (the program
// and the web page): full screen, no cursor over the picture, and the
// right-button menu whose one entry ends the show. Kept out of show.cpp so
// the offscreen hosts, which have no window, never link it.
#include <GL/freeglut.h>

#include "runtime/demo_state.h"

void dress_window()
{
    glutFullScreen();
    glutSetCursor(GLUT_CURSOR_NONE);
    glutCreateMenu(on_menu);
    glutAddMenuEntry("Exit", menu_exit);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
}
