/* The fixed-function GL 1.x calls the show makes, drawn by our own layer on
 * OpenGL ES 3.0 / WebGL 2 (platform/fixed_gl). Hosts built against the layer
 * put this folder first on the include path, so the show's sources compile
 * unchanged. Every call is renamed to fixed_gl_*: the layer never clashes
 * with a system GL, GLES or WebGL library of the same names. */
#ifndef OSTREL_FIXED_GL_GL_H
#define OSTREL_FIXED_GL_GL_H

/* The system header's guard too, in case something includes it after us. */
#define __gl_h_
#define __GL_H__

/* Plain C types with the widths GL uses. They match the unsigned, int and float parameters of the
   Gles3 table, so the layer hands the show's arguments on without conversion. */
typedef unsigned int GLenum;
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef void GLvoid;
typedef signed char GLbyte;
typedef short GLshort;
typedef int GLint;
typedef unsigned char GLubyte;
typedef unsigned short GLushort;
typedef unsigned int GLuint;
typedef int GLsizei;
typedef float GLfloat;
typedef float GLclampf;
typedef double GLdouble;
typedef double GLclampd;

/* GLboolean results are 0 or 1. IsEnabled returns the layer's bool flags, or the context's own
   answer for the forwarded capabilities. */
#define GL_FALSE 0
#define GL_TRUE 1

/* GL's own error values. The layer records these itself, and glGetError returns the layer's error
   before asking the context. */
#define GL_NO_ERROR 0
#define GL_INVALID_ENUM 0x0500
#define GL_INVALID_VALUE 0x0501
#define GL_INVALID_OPERATION 0x0502
#define GL_STACK_OVERFLOW 0x0503
#define GL_STACK_UNDERFLOW 0x0504
#define GL_OUT_OF_MEMORY 0x0505

/* glBegin accepts only these modes. ES draws neither GL_QUADS nor GL_POLYGON, so the layer splits
   both into triangles. */
#define GL_TRIANGLES 0x0004
#define GL_TRIANGLE_STRIP 0x0005
#define GL_TRIANGLE_FAN 0x0006
#define GL_QUADS 0x0007
#define GL_POLYGON 0x0009

/* Passed unchanged to the context's glClear, so they must keep the values ES shares with GL. */
#define GL_DEPTH_BUFFER_BIT 0x00000100
#define GL_STENCIL_BUFFER_BIT 0x00000400
#define GL_COLOR_BUFFER_BIT 0x00004000

/* The layer answers these queries from its own matrix stacks, which the context never sees. */
#define GL_MATRIX_MODE 0x0BA0
#define GL_MODELVIEW 0x1700
#define GL_PROJECTION 0x1701
#define GL_MODELVIEW_STACK_DEPTH 0x0BA3
#define GL_PROJECTION_STACK_DEPTH 0x0BA4
#define GL_MODELVIEW_MATRIX 0x0BA6
#define GL_PROJECTION_MATRIX 0x0BA7

/* The layer keeps GL_LIGHTING, GL_LIGHT0 and GL_TEXTURE_2D as its own state. GL_DEPTH_TEST,
   GL_SCISSOR_TEST and GL_BLEND go to the context's glEnable/glDisable as they are. */
#define GL_LIGHTING 0x0B50
#define GL_LIGHT0 0x4000
#define GL_DEPTH_TEST 0x0B71
#define GL_SCISSOR_TEST 0x0C11
#define GL_BLEND 0x0BE2
#define GL_TEXTURE_2D 0x0DE1

/* Blend factors that glBlendFunc forwards unchanged, so they keep the values ES uses for the same
   factors. */
#define GL_ZERO 0
#define GL_ONE 1
#define GL_SRC_COLOR 0x0300
#define GL_ONE_MINUS_SRC_COLOR 0x0301
#define GL_SRC_ALPHA 0x0302
#define GL_ONE_MINUS_SRC_ALPHA 0x0303
#define GL_DST_ALPHA 0x0304
#define GL_ONE_MINUS_DST_ALPHA 0x0305
#define GL_DST_COLOR 0x0306
#define GL_ONE_MINUS_DST_COLOR 0x0307

/* Names for glLightfv and glMaterialfv, whose values the layer stores itself.
   GL_AMBIENT_AND_DIFFUSE writes the ambient and diffuse colours at once. GL_POSITION is
   transformed by the model-view in force. */
#define GL_AMBIENT 0x1200
#define GL_DIFFUSE 0x1201
#define GL_SPECULAR 0x1202
#define GL_POSITION 0x1203
#define GL_EMISSION 0x1600
#define GL_SHININESS 0x1601
#define GL_AMBIENT_AND_DIFFUSE 0x1602
#define GL_FRONT 0x0404
#define GL_BACK 0x0405
#define GL_FRONT_AND_BACK 0x0408

/* The current vertex attributes, which glGetFloatv returns from the layer's state. */
#define GL_CURRENT_COLOR 0x0B00
#define GL_CURRENT_NORMAL 0x0B02
#define GL_CURRENT_TEXTURE_COORDS 0x0B03

/* glShadeModel accepts only GL_SMOOTH; GL_FLAT is rejected with GL_INVALID_ENUM. */
#define GL_SHADE_MODEL 0x0B54
#define GL_FLAT 0x1D00
#define GL_SMOOTH 0x1D01

/* glHint checks the target and mode but changes nothing. */
#define GL_PERSPECTIVE_CORRECTION_HINT 0x0C50
#define GL_DONT_CARE 0x1100
#define GL_FASTEST 0x1101
#define GL_NICEST 0x1102

/* While drawing upside down, the layer answers GL_VIEWPORT and GL_SCISSOR_BOX from the rectangles
   the show gave. Every other name here, and these two otherwise, goes to the context. */
#define GL_VIEWPORT 0x0BA2
#define GL_SCISSOR_BOX 0x0C10
#define GL_MAX_TEXTURE_SIZE 0x0D33
#define GL_COLOR_CLEAR_VALUE 0x0C22
#define GL_UNPACK_ALIGNMENT 0x0CF5
#define GL_PACK_ALIGNMENT 0x0D05
#define GL_VENDOR 0x1F00
#define GL_RENDERER 0x1F01
#define GL_VERSION 0x1F02

/* Forwarded by glTexParameteri. GL_GENERATE_MIPMAP is the exception: the layer keeps it per
   texture and calls glGenerateMipmap after each level-0 upload. */
#define GL_TEXTURE_MAG_FILTER 0x2800
#define GL_TEXTURE_MIN_FILTER 0x2801
#define GL_TEXTURE_WRAP_S 0x2802
#define GL_TEXTURE_WRAP_T 0x2803
#define GL_NEAREST 0x2600
#define GL_LINEAR 0x2601
#define GL_NEAREST_MIPMAP_NEAREST 0x2700
#define GL_LINEAR_MIPMAP_NEAREST 0x2701
#define GL_NEAREST_MIPMAP_LINEAR 0x2702
#define GL_LINEAR_MIPMAP_LINEAR 0x2703
#define GL_REPEAT 0x2901
#define GL_CLAMP_TO_EDGE 0x812F
#define GL_GENERATE_MIPMAP 0x8191
#define GL_TEXTURE_BINDING_2D 0x8069

/* Formats and types the layer passes to the context. While drawing upside down, glReadPixels
   accepts only GL_RGBA with GL_UNSIGNED_BYTE. */
#define GL_UNSIGNED_BYTE 0x1401
#define GL_FLOAT 0x1406
#define GL_RGB 0x1907
#define GL_RGBA 0x1908
#define GL_RGBA8 0x8058

/* The renames apply both to the declarations below and to every call in the show's sources. The
   show's objects therefore link against the fixed_gl_* symbols that layer.cpp defines. */
#define glBegin fixed_gl_Begin
#define glEnd fixed_gl_End
#define glVertex3f fixed_gl_Vertex3f
#define glVertex3fv fixed_gl_Vertex3fv
#define glNormal3f fixed_gl_Normal3f
#define glNormal3fv fixed_gl_Normal3fv
#define glTexCoord2f fixed_gl_TexCoord2f
#define glColor3f fixed_gl_Color3f
#define glColor4f fixed_gl_Color4f
#define glMatrixMode fixed_gl_MatrixMode
#define glLoadIdentity fixed_gl_LoadIdentity
#define glLoadMatrixf fixed_gl_LoadMatrixf
#define glMultMatrixf fixed_gl_MultMatrixf
#define glMultMatrixd fixed_gl_MultMatrixd
#define glPushMatrix fixed_gl_PushMatrix
#define glPopMatrix fixed_gl_PopMatrix
#define glTranslatef fixed_gl_Translatef
#define glRotatef fixed_gl_Rotatef
#define glScalef fixed_gl_Scalef
#define glLightfv fixed_gl_Lightfv
#define glGetLightfv fixed_gl_GetLightfv
#define glMaterialfv fixed_gl_Materialfv
#define glMaterialf fixed_gl_Materialf
#define glGetMaterialfv fixed_gl_GetMaterialfv
#define glShadeModel fixed_gl_ShadeModel
#define glHint fixed_gl_Hint
#define glEnable fixed_gl_Enable
#define glDisable fixed_gl_Disable
#define glIsEnabled fixed_gl_IsEnabled
#define glBlendFunc fixed_gl_BlendFunc
#define glClear fixed_gl_Clear
#define glClearColor fixed_gl_ClearColor
#define glViewport fixed_gl_Viewport
#define glScissor fixed_gl_Scissor
#define glFlush fixed_gl_Flush
#define glFinish fixed_gl_Finish
#define glGetError fixed_gl_GetError
#define glGetIntegerv fixed_gl_GetIntegerv
#define glGetFloatv fixed_gl_GetFloatv
#define glGetString fixed_gl_GetString
#define glPixelStorei fixed_gl_PixelStorei
#define glReadPixels fixed_gl_ReadPixels
#define glGenTextures fixed_gl_GenTextures
#define glDeleteTextures fixed_gl_DeleteTextures
#define glBindTexture fixed_gl_BindTexture
#define glTexParameteri fixed_gl_TexParameteri
#define glTexImage2D fixed_gl_TexImage2D

#ifdef __cplusplus
extern "C" {
#endif

/* Declared extern "C" so the renamed symbols carry no C++ mangling, and C and C++ callers reach
   the same definitions. */
void glBegin(GLenum mode);
void glEnd(void);
void glVertex3f(GLfloat x, GLfloat y, GLfloat z);
void glVertex3fv(const GLfloat* v);
void glNormal3f(GLfloat x, GLfloat y, GLfloat z);
void glNormal3fv(const GLfloat* v);
void glTexCoord2f(GLfloat s, GLfloat t);
void glColor3f(GLfloat red, GLfloat green, GLfloat blue);
void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);

void glMatrixMode(GLenum mode);
void glLoadIdentity(void);
void glLoadMatrixf(const GLfloat* m);
void glMultMatrixf(const GLfloat* m);
void glMultMatrixd(const GLdouble* m);
void glPushMatrix(void);
void glPopMatrix(void);
void glTranslatef(GLfloat x, GLfloat y, GLfloat z);
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void glScalef(GLfloat x, GLfloat y, GLfloat z);

/* Only GL_LIGHT0 is accepted; any other light records GL_INVALID_ENUM. */
void glLightfv(GLenum light, GLenum pname, const GLfloat* params);
void glGetLightfv(GLenum light, GLenum pname, GLfloat* params);
void glMaterialfv(GLenum face, GLenum pname, const GLfloat* params);
void glMaterialf(GLenum face, GLenum pname, GLfloat param);
void glGetMaterialfv(GLenum face, GLenum pname, GLfloat* params);
void glShadeModel(GLenum mode);
void glHint(GLenum target, GLenum mode);

void glEnable(GLenum cap);
void glDisable(GLenum cap);
GLboolean glIsEnabled(GLenum cap);
void glBlendFunc(GLenum sfactor, GLenum dfactor);
void glClear(GLbitfield mask);
void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void glScissor(GLint x, GLint y, GLsizei width, GLsizei height);
void glFlush(void);
void glFinish(void);
GLenum glGetError(void);
void glGetIntegerv(GLenum pname, GLint* params);
void glGetFloatv(GLenum pname, GLfloat* params);
const GLubyte* glGetString(GLenum name);
void glPixelStorei(GLenum pname, GLint param);
void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels);

/* These calls reach the context only once the layer has started. Before that they do nothing. */
void glGenTextures(GLsizei n, GLuint* textures);
void glDeleteTextures(GLsizei n, const GLuint* textures);
void glBindTexture(GLenum target, GLuint texture);
void glTexParameteri(GLenum target, GLenum pname, GLint param);
void glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const GLvoid* pixels);

#ifdef __cplusplus
}
#endif

#endif
