// The 2 x 2 glowing panel both tunnels are built from: one textured quad in
// the plane z = 0, facing +z, lit with the normal of its own corners.
#include <GL/gl.h>

#include <cmath>

#include "geometry/geometry.h"
#include "platform/vardel.h"

// Counter-clockwise seen from +z, so the front face looks along +z.
const Vec3 panel_corners[4] = {
    {1.0f, 1.0f, 0.0f},
    {-1.0f, 1.0f, 0.0f},
    {-1.0f, -1.0f, 0.0f},
    {1.0f, -1.0f, 0.0f},
};

// The image runs with s from y = +1 down to y = -1 and t from x = +1 to
// x = -1: turned a quarter and mirrored against the usual layout.
struct PanelTexCoord {
    float s, t;
};
static const PanelTexCoord panel_tex_coords[4] = {
    {0.0f, 0.0f},
    {0.0f, 1.0f},
    {1.0f, 1.0f},
    {1.0f, 0.0f},
};

Vec3 face_normal = {0.0f, 0.0f, 0.0f};

void normalize(Vec3& v)
{
    const double x = v.x;
    const double y = v.y;
    const double z = v.z;
    const double length = std::sqrt((x * x + y * y) + z * z);
    // Written so that a not-a-number length fails the test as well as zero.
    if (length > 0.0) {
        const double r = 1.0 / length;
        v.x = static_cast<float>(x * r);
        v.y = static_cast<float>(y * r);
        v.z = static_cast<float>(z * r);
    }
}

void compute_face_normal(const Vec3& p1, const Vec3& p2, const Vec3& p3)
{
    // Both edges leave from the middle point.
    const double ux = static_cast<double>(p3.x) - p2.x;
    const double uy = static_cast<double>(p3.y) - p2.y;
    const double uz = static_cast<double>(p3.z) - p2.z;
    const double wx = static_cast<double>(p1.x) - p2.x;
    const double wy = static_cast<double>(p1.y) - p2.y;
    const double wz = static_cast<double>(p1.z) - p2.z;
    face_normal.x = static_cast<float>(uy * wz - uz * wy);
    face_normal.y = static_cast<float>(uz * wx - ux * wz);
    face_normal.z = static_cast<float>(ux * wy - uy * wx);
}

void draw_panel(int slot)
{
    vardel::EnableTexture(texture_table[slot]);
    glBegin(GL_QUADS);
    // Recomputed on every call from the constant corners: always (0, 0, 1),
    // its x possibly negative zero.
    compute_face_normal(panel_corners[0], panel_corners[1], panel_corners[2]);
    normalize(face_normal);
    glNormal3fv(&face_normal.x);
    for (int k = 0; k < 4; ++k) {
        glTexCoord2f(panel_tex_coords[k].s, panel_tex_coords[k].t);
        glVertex3fv(&panel_corners[k].x);
    }
    glEnd();
    vardel::DisableTexture();
}
