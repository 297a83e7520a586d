// freeglut asks GLX for the frame-buffer configurations that have at least
// one bit of each colour asked for, depth, stencil and double buffering, and
// takes the first. With the X server's 32-bit ARGB visuals hidden (see
// main), that first configuration may have no visual left: on a 16-bit
// screen every configuration with alpha sits on the ARGB visual, and on a
// 15-bit screen every configuration does. freeglut then ends the process
// with an internal error. The same question, asked here first, lets the
// program choose a mode that works or say plainly why none does.
#include "hosts/desktop/window_visual.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <initializer_list>

bool window_visual_exists(const char* display_name, unsigned int display_mode)
{
    Display* display = XOpenDisplay(display_name);
    if (display == nullptr) {
        return true;
    }
    int error_base = 0, event_base = 0;
    if (!glXQueryExtension(display, &error_base, &event_base)) {
        XCloseDisplay(display);
        return true;
    }
    int attributes[16];
    int n = 0;
    for (int colour : {GLX_RED_SIZE, GLX_GREEN_SIZE, GLX_BLUE_SIZE}) {
        attributes[n++] = colour;
        attributes[n++] = 1;
    }
    if (display_mode & GLUT_ALPHA) {
        attributes[n++] = GLX_ALPHA_SIZE;
        attributes[n++] = 1;
    }
    if (display_mode & GLUT_DOUBLE) {
        attributes[n++] = GLX_DOUBLEBUFFER;
        attributes[n++] = True;
    }
    if (display_mode & GLUT_DEPTH) {
        attributes[n++] = GLX_DEPTH_SIZE;
        attributes[n++] = 1;
    }
    if (display_mode & GLUT_STENCIL) {
        attributes[n++] = GLX_STENCIL_SIZE;
        attributes[n++] = 1;
    }
    attributes[n] = None;

    bool exists = false;
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    if (configs != nullptr) {
        if (count > 0) {
            XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[0]);
            exists = visual != nullptr;
            if (visual != nullptr) {
                XFree(visual);
            }
        }
        XFree(configs);
    }
    XCloseDisplay(display);
    return exists;
}
