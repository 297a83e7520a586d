// The puzzle tile: placed from the identity by its record alone, turned
// before it is moved so that tiles sharing an angle turn as one board.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>

#include "geometry/geometry.h"
#include "support/gl_test.h"

namespace {

using Matrix = std::array<float, 16>;

// Where the tile's frame puts a point, by the model-view matrix GL holds.
std::array<float, 3> eye_point(const Matrix& m, float x, float y, float z)
{
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14]};
}

const Tile turned_tile = {{2.0f, 0.0f, -16.0f}, 90.0f, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}};
const Tile flat_tile = {{0.0f, 0.0f, -16.0f}, 0.0f, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}};

using TileTest = GlTest;

TEST_F(TileTest, SendsOneQuadWithItsNormalOnceAndUprightTexture)
{
    recorder::start();
    flat_tile.draw_tile();
    const auto log = recorder::stop();
    const std::vector<std::string> expected = {
        "glLoadIdentity()",
        "glRotatef(0, 0, 0, 1)",
        "glTranslatef(0, 0, -16)",
        "glBegin(GL_QUADS)",
        "glNormal3f(0, 0, 1)",
        "glTexCoord2f(0, 1)", "glVertex3f(-1, -1, 0)",
        "glTexCoord2f(1, 1)", "glVertex3f(1, -1, 0)",
        "glTexCoord2f(1, 0)", "glVertex3f(1, 1, 0)",
        "glTexCoord2f(0, 0)", "glVertex3f(-1, 1, 0)",
        "glEnd()",
    };
    std::vector<std::string> actual;
    for (const GlCall& c : log) {
        actual.push_back(recorder::describe(c));
    }
    EXPECT_EQ(actual, expected);
}

TEST_F(TileTest, TurnsItsPositionWithTheSquare)
{
    // Rotation first: the position (2, 0) is turned a quarter round to
    // (0, 2); moving first would leave the centre at (2, 0).
    turned_tile.draw_tile();
    const Matrix m = modelview_matrix();
    struct Case {
        float x, y;              // in the tile's frame
        float eye_x, eye_y;      // where it lands
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 2.0f},     // centre
        {-1.0f, -1.0f, 1.0f, 1.0f},   // lower left corner: R(1, -1)
        {1.0f, 1.0f, -1.0f, 3.0f},    // upper right corner: R(3, 1)
    };
    for (const Case& c : cases) {
        const auto p = eye_point(m, c.x, c.y, 0.0f);
        EXPECT_NEAR(p[0], c.eye_x, 1e-5) << c.x << ", " << c.y;
        EXPECT_NEAR(p[1], c.eye_y, 1e-5) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(p[2], -16.0f);
    }
}

TEST_F(TileTest, IgnoresWhateverTheCallerHadOnTheMatrix)
{
    turned_tile.draw_tile();
    const Matrix alone = modelview_matrix();

    struct Case {
        const char* what;
        void (*before)();
    };
    const Case cases[] = {
        {"translated", [] { glTranslatef(5.0f, -3.0f, 7.0f); }},
        {"pushed and turned", [] {
             glPushMatrix();
             glRotatef(33.0f, 1.0f, 0.0f, 0.0f);
             glScalef(2.0f, 2.0f, 2.0f);
         }},
        {"another tile drawn", [] { flat_tile.draw_tile(); }},
    };
    for (const Case& c : cases) {
        glLoadIdentity();
        const int depth = modelview_depth();
        c.before();
        turned_tile.draw_tile();
        EXPECT_EQ(modelview_matrix(), alone) << c.what;
        while (modelview_depth() > depth) {
            glPopMatrix();
        }
    }
}

}  // namespace
