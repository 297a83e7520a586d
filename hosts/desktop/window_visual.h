// Whether a window can be opened on an opaque X visual in a given GLUT
// display mode, asked before GLUT is asked, because freeglut ends the
// process when the frame-buffer configuration it picks has no visual.
#pragma once

// Returns true when freeglut, given the display mode (GLUT_DOUBLE,
// GLUT_DEPTH, GLUT_STENCIL, GLUT_ALPHA bits), would pick a configuration
// with an X visual on the named display (null: $DISPLAY); also true when the
// display or its GL cannot be reached at all, which GLUT itself reports.
bool window_visual_exists(const char* display_name, unsigned int display_mode);
