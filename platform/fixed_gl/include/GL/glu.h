/* The one GLU call the show makes, on the fixed-function GL layer. */
#ifndef OSTREL_FIXED_GL_GLU_H
#define OSTREL_FIXED_GL_GLU_H

#include <GL/gl.h>

#define __glu_h__
#define __GLU_H__

#define gluPerspective fixed_gl_gluPerspective

#ifdef __cplusplus
extern "C" {
#endif

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);

#ifdef __cplusplus
}
#endif

#endif
