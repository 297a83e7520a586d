// The textured cube both cube scenes are built from: six faces, each with
// its own normal and one whole image, as a single GL_QUADS batch.
#include <GL/gl.h>

#include "geometry/geometry.h"
#include "platform/vardel.h"

// A corner as a texture coordinate and the signs of its vertex: each
// coordinate is +h or -h.
struct CubeCorner {
    float s, t;
    float x, y, z;
};

struct CubeFace {
    Vec3 normal;
    CubeCorner corners[4];
};

// Every face runs counter-clockwise seen from outside. The image lies on
// each face in an orientation of its own; the corner order and the (s, t)
// of each corner are part of the picture, so they are kept exactly.
static const CubeFace cube_faces[6] = {
    // top, y = +h
    {{0.0f, 1.0f, 0.0f},
     {{0.0f, 1.0f, 1.0f, 1.0f, -1.0f},
      {0.0f, 0.0f, -1.0f, 1.0f, -1.0f},
      {1.0f, 0.0f, -1.0f, 1.0f, 1.0f},
      {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}}},
    // bottom, y = -h
    {{0.0f, -1.0f, 0.0f},
     {{1.0f, 1.0f, 1.0f, -1.0f, 1.0f},
      {0.0f, 1.0f, -1.0f, -1.0f, 1.0f},
      {0.0f, 0.0f, -1.0f, -1.0f, -1.0f},
      {1.0f, 0.0f, 1.0f, -1.0f, -1.0f}}},
    // front, z = +h
    {{0.0f, 0.0f, 1.0f},
     {{0.0f, 0.0f, 1.0f, 1.0f, 1.0f},
      {1.0f, 0.0f, -1.0f, 1.0f, 1.0f},
      {1.0f, 1.0f, -1.0f, -1.0f, 1.0f},
      {0.0f, 1.0f, 1.0f, -1.0f, 1.0f}}},
    // back, z = -h
    {{0.0f, 0.0f, -1.0f},
     {{1.0f, 0.0f, 1.0f, -1.0f, -1.0f},
      {1.0f, 1.0f, -1.0f, -1.0f, -1.0f},
      {0.0f, 1.0f, -1.0f, 1.0f, -1.0f},
      {0.0f, 0.0f, 1.0f, 1.0f, -1.0f}}},
    // left, x = -h
    {{-1.0f, 0.0f, 0.0f},
     {{0.0f, 0.0f, -1.0f, 1.0f, 1.0f},
      {1.0f, 0.0f, -1.0f, 1.0f, -1.0f},
      {1.0f, 1.0f, -1.0f, -1.0f, -1.0f},
      {0.0f, 1.0f, -1.0f, -1.0f, 1.0f}}},
    // right, x = +h
    {{1.0f, 0.0f, 0.0f},
     {{1.0f, 0.0f, 1.0f, 1.0f, -1.0f},
      {1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
      {0.0f, 1.0f, 1.0f, -1.0f, 1.0f},
      {0.0f, 0.0f, 1.0f, -1.0f, -1.0f}}},
};

// +h or its float negation -h (so h = 0 gives -0 on the negative side).
static float signed_half(float sign, float h)
{
    return sign < 0.0f ? -h : h;
}

void draw_cube_faces(float half_size)
{
    glBegin(GL_QUADS);
    for (const CubeFace& face : cube_faces) {
        glNormal3f(face.normal.x, face.normal.y, face.normal.z);
        for (const CubeCorner& c : face.corners) {
            glTexCoord2f(c.s, c.t);
            glVertex3f(signed_half(c.x, half_size), signed_half(c.y, half_size),
                       signed_half(c.z, half_size));
        }
    }
    glEnd();
}

void draw_cube(float half_size, int use_alternate)
{
    vardel::EnableTexture(texture_table[use_alternate != 0 ? slot_sticks7 : slot_sticks8]);
    draw_cube_faces(half_size);
    vardel::DisableTexture();
}
