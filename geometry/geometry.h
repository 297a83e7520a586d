// The drawing primitives the scenes are built from. Each is immediate-mode
// GL sent anew on every call; the vertex tables are constant and static.
#pragma once

#include "runtime/demo_state.h"

// ---- overlay.cpp: the screen-filling textured quad every scene lays down ----
// Moves a 3.2 x 2.4 quad to z = depth in eye space, ignoring the scene's
// transforms. At -2.89 it just covers the view; at -3 a narrow border shows.
void draw_overlay(int slot, float depth);
// The same quad without the translation: it lies in the eye plane and is
// clipped away. The intro draws it so before its clock has moved.
void draw_overlay_untranslated(int slot);

// ---- panel.cpp: the 2 x 2 glowing panel of both tunnels ----
extern const Vec3 panel_corners[4];
extern Vec3 face_normal;
// Unnormalised normal of the plane through three points, into face_normal.
void compute_face_normal(const Vec3& p1, const Vec3& p2, const Vec3& p3);
// Scales v to unit length in place; a zero or not-a-number length leaves it.
void normalize(Vec3& v);
void draw_panel(int slot);

// ---- cube.cpp: the textured cube of both cube scenes ----
// One GL_QUADS batch of six faces; no texture calls.
void draw_cube_faces(float half_size);
// Binds slot 4 when use_alternate is non-zero, else slot 1, around the batch.
void draw_cube(float half_size, int use_alternate);

// ---- tile.cpp: one tile of the sliding puzzle ----
struct Tile {
    Vec3 position;
    float angle;
    Vec3 axis;
    Vec3 normal;

    // Loads the identity, rotates, then translates: tiles sharing one angle
    // turn as one board. Leaves that matrix in place.
    void draw_tile() const;
};

// ---- blob.cpp: the subdivided, inflated tetrahedron ----
extern const Vec3 tetra_vertices[4];
extern const double inflate_factor;
void inflate(Vec3& v);
void draw_triangle(const Vec3& p1, const Vec3& p2, const Vec3& p3);
void subdivide(const Vec3& p1, const Vec3& p2, const Vec3& p3, int depth);
void draw_tetrahedron(int depth);
// amber_material with shininess 50 on both faces, then draw_tetrahedron(5).
void draw_blob();
