// The textured cube: its faces, their winding and image orientation as
// read back from the calls it sends, and the texture it chooses.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "platform/vardel.h"
#include "support/gl_test.h"
#include "support/show_calls.h"

namespace {

using V3 = std::array<double, 3>;

// A vertex paired with the texture coordinate that was current when it was sent.
struct Corner {
    double s, t;
    V3 vertex;
};

struct Face {
    V3 normal;
    std::vector<Corner> corners;
};

V3 minus(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 cross(const V3& a, const V3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Reads the faces back from one batch: a normal starts a face, and each
// vertex takes the texture coordinate sent before it.
std::vector<Face> faces_of(const std::vector<GlCall>& log)
{
    std::vector<Face> faces;
    // The -1 start value makes a vertex sent before any glTexCoord2f fail the later 0-or-1 checks.
    double s = -1.0, t = -1.0;
    for (const GlCall& c : log) {
        if (c.name == "glNormal3f") {
            faces.push_back(Face{{c.args[0], c.args[1], c.args[2]}, {}});
        } else if (c.name == "glTexCoord2f") {
            s = c.args[0];
            t = c.args[1];
        } else if (c.name == "glVertex3f" && !faces.empty()) {
            faces.back().corners.push_back(Corner{s, t, {c.args[0], c.args[1], c.args[2]}});
        }
    }
    return faces;
}

// Only the geometry is recorded: draw_cube_faces binds no texture.
std::vector<GlCall> record_faces(float half_size)
{
    recorder::start();
    draw_cube_faces(half_size);
    return recorder::stop();
}

std::uint32_t primary_texture() { return slot_texture(slot_sticks8); }
std::uint32_t alternate_texture() { return slot_texture(slot_sticks7); }

using Cube = SceneTest;

TEST_F(Cube, SendsSixFacesAsOneQuadsBatch)
{
    const auto log = record_faces(1.5f);
    std::vector<std::string> expected = {"glBegin"};
    for (int face = 0; face < 6; ++face) {
        expected.push_back("glNormal3f");
        for (int corner = 0; corner < 4; ++corner) {
            expected.push_back("glTexCoord2f");
            expected.push_back("glVertex3f");
        }
    }
    expected.push_back("glEnd");
    // 56 calls in all: glBegin, then 6 faces of one normal and four (coordinate, vertex) pairs,
    // then glEnd.
    ASSERT_EQ(recorder::names(log), expected);
    EXPECT_EQ(log[0].args[0], double(GL_QUADS));

    // Top, bottom, front, back, left, right; every corner on its face's
    // plane and at +-h on every axis.
    const std::vector<V3> normals = {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}};
    const auto faces = faces_of(log);
    ASSERT_EQ(faces.size(), 6u);
    for (std::size_t f = 0; f < faces.size(); ++f) {
        EXPECT_EQ(faces[f].normal, normals[f]) << "face " << f;
        for (const Corner& c : faces[f].corners) {
            // A dot product of h with the unit normal puts the corner on the face's plane, h out
            // from the centre.
            EXPECT_EQ(dot(c.vertex, normals[f]), 1.5) << "face " << f;
            for (double x : c.vertex) {
                EXPECT_TRUE(x == 1.5 || x == -1.5) << "face " << f;
            }
        }
    }
}

TEST_F(Cube, EveryFaceIsCounterClockwiseSeenFromOutside)
{
    for (const Face& face : faces_of(record_faces(2.0f))) {
        ASSERT_EQ(face.corners.size(), 4u);
        const V3& a = face.corners[0].vertex;
        const V3& b = face.corners[1].vertex;
        const V3& c = face.corners[2].vertex;
        const V3& d = face.corners[3].vertex;
        // Both halves of the quad turn the same way about the outward normal.
        EXPECT_GT(dot(cross(minus(b, a), minus(c, a)), face.normal), 0.0);
        EXPECT_GT(dot(cross(minus(c, a), minus(d, a)), face.normal), 0.0);
    }
}

TEST_F(Cube, EachFaceCarriesTheWholeImageInItsOwnOrientation)
{
    // The directions in which s and t grow on each face.
    struct Orientation {
        V3 s_direction, t_direction;
    };
    const Orientation orientations[6] = {
        {{0, 0, 1}, {1, 0, 0}},     // top
        {{1, 0, 0}, {0, 0, 1}},     // bottom
        {{-1, 0, 0}, {0, -1, 0}},   // front
        {{0, -1, 0}, {-1, 0, 0}},   // back
        {{0, 0, -1}, {0, -1, 0}},   // left
        {{0, 1, 0}, {0, 0, 1}},     // right
    };
    // With h = 0.5 a side is exactly 1, so the expected steps compare exactly.
    const double h = 0.5;
    const auto faces = faces_of(record_faces(static_cast<float>(h)));
    ASSERT_EQ(faces.size(), 6u);
    for (std::size_t f = 0; f < 6; ++f) {
        // Each of the four (s, t) pairs of the image appears once, at the
        // corner the directions put it.
        V3 origin{};
        // If no corner has (0, 0), origin stays at zero and the step checks below fail.
        for (const Corner& c : faces[f].corners) {
            if (c.s == 0.0 && c.t == 0.0) {
                origin = c.vertex;
            }
        }
        int seen = 0;
        for (const Corner& c : faces[f].corners) {
            ASSERT_TRUE((c.s == 0.0 || c.s == 1.0) && (c.t == 0.0 || c.t == 1.0)) << "face " << f;
            const V3 step = minus(c.vertex, origin);
            const V3& sd = orientations[f].s_direction;
            const V3& td = orientations[f].t_direction;
            for (int axis = 0; axis < 3; ++axis) {
                // A corner lies a full side, 2h, along each direction whose coordinate is 1. On
                // the top face, (1, 0) is one side along +z from (0, 0), and (1, 1) is also one
                // side along +x.
                EXPECT_EQ(step[axis], 2 * h * (c.s * sd[axis] + c.t * td[axis]))
                    << "face " << f << " corner (" << c.s << ", " << c.t << ")";
            }
            // Bit s * 2 + t marks each pair: (0,0) sets 1, (0,1) sets 2, (1,0) sets 4 and (1,1)
            // sets 8. All four together give 0xF.
            seen |= 1 << static_cast<int>(c.s * 2 + c.t);
        }
        EXPECT_EQ(seen, 0xF) << "face " << f;
    }
}

TEST_F(Cube, AnyNonZeroChoiceSelectsTheAlternateImage)
{
    const auto faces = record_faces(1.0f);
    struct Case {
        int use_alternate;
        std::uint32_t texture;
    };
    const Case cases[] = {{0, primary_texture()}, {1, alternate_texture()},
                          {2, alternate_texture()}, {-1, alternate_texture()}};
    for (const Case& c : cases) {
        recorder::start();
        draw_cube(1.0f, c.use_alternate);
        const auto log = recorder::stop();
        // draw_cube adds exactly two calls: a bind before the geometry and a release after it.
        ASSERT_EQ(log.size(), faces.size() + 2) << c.use_alternate;
        EXPECT_EQ(recorder::describe(log.front()), call("EnableTexture", {double(c.texture)}));
        EXPECT_EQ(described(std::vector<GlCall>(log.begin() + 1, log.end() - 1)), described(faces));
        EXPECT_EQ(recorder::describe(log.back()), call("DisableTexture"));
        EXPECT_FALSE(enabled(GL_TEXTURE_2D));
    }
    // The geometry alone binds nothing.
    EXPECT_EQ(recorder::count(faces, "EnableTexture") + recorder::count(faces, "DisableTexture"), 0u);
}

TEST_F(Cube, ZeroHalfSizeStillSendsTheWholeBatch)
{
    // A zero half size still sends all 24 vertices, each one at the origin.
    const auto log = record_faces(0.0f);
    EXPECT_EQ(recorder::count(log, "glBegin"), 1u);
    EXPECT_EQ(recorder::count(log, "glNormal3f"), 6u);
    EXPECT_EQ(recorder::count(log, "glTexCoord2f"), 24u);
    ASSERT_EQ(recorder::count(log, "glVertex3f"), 24u);
    for (const GlCall& c : log) {
        if (c.name == "glVertex3f") {
            EXPECT_EQ(c.args, (std::vector<double>{0, 0, 0}));
        }
    }
    EXPECT_EQ(recorder::count(log, "glEnd"), 1u);
}

TEST_F(Cube, LeavesTheLastCornersNormalAndTextureCoordinate)
{
    for (bool with_texture : {false, true}) {
        // The normal and coordinate set here differ from anything the cube sends, so any change
        // shows. Afterwards, the right face's normal (1, 0, 0), sent last, and its last corner's
        // (0, 0) must remain current.
        glNormal3f(0.0f, 0.0f, 1.0f);
        glTexCoord2f(0.5f, 0.5f);
        if (with_texture) {
            draw_cube(3.0f, 1);
        } else {
            draw_cube_faces(3.0f);
        }
        EXPECT_EQ(current_normal(), (std::array<float, 4>{1, 0, 0, 0})) << with_texture;
        EXPECT_EQ(current_tex_coord()[0], 0.0f) << with_texture;
        EXPECT_EQ(current_tex_coord()[1], 0.0f) << with_texture;
    }
}

}  // namespace
