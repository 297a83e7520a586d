// The tunnel panel: its face normal, the normalisation, and the calls one
// panel sends.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "geometry/geometry.h"
#include "support/gl_test.h"

namespace {

// Compares the stored bytes, so a NaN matches a NaN with the same bits, which == never does; +0
// and -0 differ here, and == covers them.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compares the three components bit for bit, so a NaN can equal itself; +0
// and -0 count as equal, as they draw the same.
::testing::AssertionResult vec_eq(const Vec3& got, const Vec3& want)
{
    const float g[3] = {got.x, got.y, got.z};
    const float w[3] = {want.x, want.y, want.z};
    for (int k = 0; k < 3; ++k) {
        if (!(g[k] == w[k] || same_bits(g[k], w[k]))) {
            return ::testing::AssertionFailure()
                   << "(" << got.x << ", " << got.y << ", " << got.z << ") != (" << want.x << ", " << want.y
                   << ", " << want.z << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

const float nan = std::numeric_limits<float>::quiet_NaN();
// 2^24 is the largest float below which every integer is exact; 2^24 + 1 rounds back to 2^24.
const float two_24 = 16777216.0f;

TEST(FaceNormal, IsTheUnnormalisedCrossProductOfTheEdgesFromTheMiddlePoint)
{
    struct Case {
        const char* what;
        Vec3 p1, p2, p3;
        Vec3 want;
    };
    // The middle point p2 is the origin of both edges, u = p3 - p2 and w = p1 - p2. For the panel
    // corners, u = (0, -2, 0) and w = (2, 0, 0), so u × w = (0, 0, 4).
    const Case cases[] = {
        {"panel corners 0, 1, 2", {1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {0, 0, 4}},
        {"clockwise from +z", {-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {0, 0, -4}},
        {"collinear", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}},
        // u = (1, 2, 3), w = (4, 5, 6): every component of the product differs.
        {"general", {4, 5, 6}, {0, 0, 0}, {1, 2, 3}, {-3, 6, -3}},
        // The edges 2^24 + 1 and 2^24 exist only in double: in float both
        // round to 2^24 and the z component cancels to 0.
        {"edges wider than a float", {two_24 - 1, 1, 0}, {-1, 0, 0}, {two_24, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        // Seeding a value no case expects makes a call that never writes face_normal fail rather
        // than pass on a stale result.
        face_normal = {9, 9, 9};
        compute_face_normal(c.p1, c.p2, c.p3);
        EXPECT_TRUE(vec_eq(face_normal, c.want)) << c.what;
    }
}

TEST(Normalize, ScalesToUnitLengthAndLeavesZeroAndNaNAlone)
{
    struct Case {
        const char* what;
        Vec3 v;
        Vec3 want;
    };
    // In float, the tiny case's squares (about 2^-200) underflow to 0, so its length would come
    // out 0 and the vector would be left alone.
    const Case cases[] = {
        {"3-4-5", {3, 0, 4}, {0.6f, 0, 0.8f}},
        {"negative axis", {0, -2, 0}, {0, -1, 0}},
        {"already unit", {0, 0, 1}, {0, 0, 1}},
        {"zero", {0, 0, 0}, {0, 0, 0}},
        {"not a number", {nan, 1, 0}, {nan, 1, 0}},
        // Squares beyond float range: the length must be taken in double.
        {"huge", {std::ldexp(3.0f, 100), 0, std::ldexp(4.0f, 100)}, {0.6f, 0, 0.8f}},
        {"tiny", {0, std::ldexp(3.0f, -100), std::ldexp(4.0f, -100)}, {0, 0.6f, 0.8f}},
    };
    for (const Case& c : cases) {
        Vec3 v = c.v;
        normalize(v);
        EXPECT_TRUE(vec_eq(v, c.want)) << c.what;
    }
}

using PanelTest = GlTest;

TEST_F(PanelTest, SendsOneTexturedLitQuadBetweenOneEnableAndOneDisable)
{
    const std::uint32_t id = solid_texture(200, 100, 50, 255);
    texture_table[18] = id;
    face_normal = {5, 5, 5};   // recomputed on every call, whatever it held
    recorder::start();
    draw_panel(18);
    const auto log = recorder::stop();

    // Each texture coordinate comes before its vertex, and one normal is sent for the whole quad.
    // The corners give (0, 0, 4), as in the face normal cases, so sending (0, 0, 1) shows it is
    // normalised first.
    const std::vector<GlCall> want = {
        {"EnableTexture", {double(id)}},
        {"glBegin", {GL_QUADS}},
        {"glNormal3fv", {0, 0, 1}},
        {"glTexCoord2f", {0, 0}},
        {"glVertex3fv", {1, 1, 0}},
        {"glTexCoord2f", {0, 1}},
        {"glVertex3fv", {-1, 1, 0}},
        {"glTexCoord2f", {1, 1}},
        {"glVertex3fv", {-1, -1, 0}},
        {"glTexCoord2f", {1, 0}},
        {"glVertex3fv", {1, -1, 0}},
        {"glEnd", {}},
        {"DisableTexture", {}},
    };
    ASSERT_EQ(log.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(log[k].name, want[k].name) << k;
        // The arguments are compared exactly as doubles, so the sent floats must be exact.
        EXPECT_EQ(log[k].args, want[k].args) << recorder::describe(log[k]);
    }

    EXPECT_TRUE(vec_eq(face_normal, {0, 0, 1}));
    EXPECT_EQ(current_normal(), (std::array<float, 4>{0, 0, 1, 0}));
    // A two-component glTexCoord sets r to 0 and q to 1, so the current coordinate is the last
    // corner's (1, 0) padded to (1, 0, 0, 1).
    EXPECT_EQ(current_tex_coord(), (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_FALSE(enabled(GL_TEXTURE_2D));
    // A depth of 1 means the panel leaves no matrix pushed.
    EXPECT_EQ(modelview_depth(), 1);
}

TEST_F(PanelTest, IsDrawnUntexturedWithTheIdOfAFailedImage)
{
    // The failed id still goes to EnableTexture unchanged. The quad keeps its four vertices, and
    // texturing ends off.
    texture_table[0] = texture_failed;
    recorder::start();
    draw_panel(0);
    const auto log = recorder::stop();
    EXPECT_EQ(recorder::count(log, "glVertex3fv"), 4u);
    EXPECT_EQ(log.front().name, "EnableTexture");
    EXPECT_EQ(log.front().args[0], double(texture_failed));
    EXPECT_FALSE(enabled(GL_TEXTURE_2D));
}

}  // namespace
