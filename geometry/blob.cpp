// The amber blob: a tetrahedron whose faces are split five times over.
// Each new edge vertex sits at the sum of the edge's ends (not the middle),
// pushed out a little further, so every level swells the surface far
// outward while the four original corners stay put: a lumpy, dimpled body
// rather than a sphere.
#include <GL/gl.h>

#include "geometry/geometry.h"

// Not quite unit length: T1's z has one three fewer than T2's and T3's.
const Vec3 tetra_vertices[4] = {
    {0.0f, 0.0f, 1.0f},
    {0.0f, 0.942809f, -0.33333f},
    {-0.816497f, -0.471405f, -0.333333f},
    {0.816497f, -0.471405f, -0.333333f},
};

const double inflate_factor = 1.05;

static const int blob_depth = 5;
static const float blob_shininess = 50.0f;

// The faces as (p1, p2, p3), counter-clockwise seen from outside, in the
// order they are drawn.
struct Face {
    int p1, p2, p3;
};
static const Face tetra_faces[4] = {
    {0, 1, 2},
    {3, 2, 1},
    {0, 3, 1},
    {0, 2, 3},
};

void inflate(Vec3& v)
{
    v.x = static_cast<float>(v.x * inflate_factor);
    v.y = static_cast<float>(v.y * inflate_factor);
    v.z = static_cast<float>(v.z * inflate_factor);
}

// The position doubles as the normal, unnormalised: the blob's shading
// brightens with distance from its centre.
void draw_triangle(const Vec3& p1, const Vec3& p2, const Vec3& p3)
{
    glBegin(GL_POLYGON);
    glNormal3fv(&p1.x);
    glVertex3fv(&p1.x);
    glNormal3fv(&p2.x);
    glVertex3fv(&p2.x);
    glNormal3fv(&p3.x);
    glVertex3fv(&p3.x);
    glEnd();
}

// The sum is rounded to float before it is scaled. Float addition is
// commutative, so the two triangles sharing an edge make the same vertex
// bit for bit and the surface has no cracks.
static Vec3 edge_vertex(const Vec3& a, const Vec3& b)
{
    Vec3 v = {a.x + b.x, a.y + b.y, a.z + b.z};
    inflate(v);
    return v;
}

void subdivide(const Vec3& p1, const Vec3& p2, const Vec3& p3, int depth)
{
    if (depth <= 0) {
        draw_triangle(p1, p2, p3);
        return;
    }
    const Vec3 m12 = edge_vertex(p1, p2);
    const Vec3 m13 = edge_vertex(p1, p3);
    const Vec3 m23 = edge_vertex(p2, p3);
    // The corners go p1, p3, p2: the blob is blended with no depth test, so
    // the drawing order shows.
    subdivide(p1, m12, m13, depth - 1);
    subdivide(p3, m13, m23, depth - 1);
    subdivide(p2, m23, m12, depth - 1);
    subdivide(m12, m23, m13, depth - 1);
}

void draw_tetrahedron(int depth)
{
    for (const Face& f : tetra_faces) {
        subdivide(tetra_vertices[f.p1], tetra_vertices[f.p2], tetra_vertices[f.p3], depth);
    }
}

void draw_blob()
{
    set_material(GL_FRONT_AND_BACK, amber_material);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, blob_shininess);
    draw_tetrahedron(blob_depth);
}
