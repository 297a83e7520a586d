// The GLUT calls the show makes, for the web build: the page's host
// (hosts/web/web_host.cpp) supplies them in place of freeglut, which has no
// browser port. The constants keep freeglut's values.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#define GLUT_RGBA 0x0000
#define GLUT_DOUBLE 0x0002
#define GLUT_ALPHA 0x0008
#define GLUT_DEPTH 0x0010
#define GLUT_STENCIL 0x0020

#define GLUT_LEFT_BUTTON 0x0000
#define GLUT_MIDDLE_BUTTON 0x0001
#define GLUT_RIGHT_BUTTON 0x0002

#define GLUT_CURSOR_INHERIT 0x0064
#define GLUT_CURSOR_NONE 0x0065

void glutInit(int* argc, char** argv);
void glutInitDisplayMode(unsigned int mode);
int glutCreateWindow(const char* title);
void glutFullScreen();
void glutSetCursor(int cursor);
int glutCreateMenu(void (*callback)(int value));
void glutAddMenuEntry(const char* label, int value);
void glutAttachMenu(int button);
void glutDisplayFunc(void (*callback)());
void glutIdleFunc(void (*callback)());
void glutKeyboardFunc(void (*callback)(unsigned char key, int x, int y));
void glutPostRedisplay();
void glutSwapBuffers();
// Hands the frames to the browser's animation loop and returns: a page
// cannot block. The frames then come from web_frame (web_host.h).
void glutMainLoop();
