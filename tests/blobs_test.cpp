// The blobs scene: two amber blobs turned about one axis at two rates,
// blended with no depth test, the light between them and the viewer.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "hosts/headless/offscreen_host.h"
#include "runtime/demo_state.h"
#include "scenes/scenes.h"
#include "support/gl_test.h"

namespace {

constexpr int overlay_slot = 17;   // "cb.png"
constexpr std::uint32_t overlay_id = 517;

class BlobsScene : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        texture_table[overlay_slot] = overlay_id;
        // What tunnel B leaves on.
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
    }

    // One frame at t, as frame_tick leaves it; each run of blob triangles
    // is folded into one "polygons" entry.
    std::vector<GlCall> frame(float t)
    {
        glLoadIdentity();
        scene_time = t;
        recorder::start();
        scene_blobs();
        const auto log = recorder::stop();
        std::vector<GlCall> folded;
        for (std::size_t i = 0; i < log.size(); ++i) {
            const GlCall& c = log[i];
            if (c.name == "glBegin" && c.args[0] == GL_POLYGON) {
                while (log[i].name != "glEnd") {
                    ++i;
                }
                if (folded.empty() || folded.back().name != "polygons") {
                    folded.push_back({"polygons", {}});
                }
                folded.back().args.push_back(0);   // one per triangle
                continue;
            }
            folded.push_back(c);
        }
        return folded;
    }
};

std::vector<std::string> described(const std::vector<GlCall>& log)
{
    std::vector<std::string> out;
    for (const GlCall& c : log) {
        out.push_back(c.name == "polygons" ? "polygons x" + std::to_string(c.args.size()) : recorder::describe(c));
    }
    return out;
}

TEST_F(BlobsScene, DrawsTwoBlobsOnTopOfOneAnotherThenTheOverlay)
{
    const long swaps = offscreen::swap_count();
    const auto log = frame(180000.0f);
    const std::vector<std::string> amber = {
        "glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, 0.899999976, 0.600000024, 0, 0.699999988)",
        "glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, 0.899999976, 0.600000024, 0, 0.699999988)",
        "glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, 0.100000001, 0.100000001, 0.100000001, 0.699999988)",
        "glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, 0, 0, 0, 0.699999988)",
        "glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50)",
        "polygons x4096",
    };
    std::vector<std::string> expected = {
        "glClearColor(0.449999988, 0.449999988, 0.449999988, 1)",
        "glLightfv(GL_LIGHT0, GL_AMBIENT, 0.300000012, 0.300000012, 0.300000012, 1)",
        "glLightfv(GL_LIGHT0, GL_DIFFUSE, 1, 1, 1, 1)",
        "glLightfv(GL_LIGHT0, GL_SPECULAR, 1, 1, 1, 1)",
        "glTranslatef(0, 0, -120)",
        "glPushMatrix()",
        "glTranslatef(0, 0, 50)",
        "glLightfv(GL_LIGHT0, GL_POSITION, 0, 0, 0, 1)",
        "glPopMatrix()",
        "glRotatef(-3600, 0.699999988, 1, 0.400000006)",
        "glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR)",   // source colour
        "glScalef(3, 3, 3)",
    };
    expected.insert(expected.end(), amber.begin(), amber.end());
    expected.push_back("glRotatef(-3529.41187, 0.699999988, 1, 0.400000006)");
    expected.insert(expected.end(), amber.begin(), amber.end());
    const std::vector<std::string> overlay = {
        "glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)",   // source alpha
        "glPushMatrix()", "glLoadIdentity()", "glTranslatef(0, 0, -2.8900001)",
        "EnableTexture(517)", "glBegin(GL_QUADS)", "glNormal3f(0, 0, 1)",
        "glTexCoord2f(0, 1)", "glVertex3f(-1.60000002, -1.20000005, 0)",
        "glTexCoord2f(1, 1)", "glVertex3f(1.60000002, -1.20000005, 0)",
        "glTexCoord2f(1, 0)", "glVertex3f(1.60000002, 1.20000005, 0)",
        "glTexCoord2f(0, 0)", "glVertex3f(-1.60000002, 1.20000005, 0)",
        "glEnd()", "glPopMatrix()", "DisableTexture()",
    };
    expected.insert(expected.end(), overlay.begin(), overlay.end());
    EXPECT_EQ(described(log), expected);
    EXPECT_EQ(offscreen::swap_count(), swaps + 1);
}

TEST_F(BlobsScene, TurnsByFloatRatesOfTheClock)
{
    // Float rates -0.02 and -1/51 times the float clock, rounded to float;
    // with the double -1/51 the second angle at 168 600 would be -3305.8823.
    struct Case {
        float t;
        float first, second;
    };
    const Case cases[] = {
        {168600.0f, -3372.0f, -3305.88257f},
        {180000.0f, -3600.0f, -3529.41187f},
        {205000.0f, -4100.0f, -4019.60791f},
    };
    for (const Case& c : cases) {
        std::vector<double> angles;
        for (const GlCall& call : frame(c.t)) {
            if (call.name == "glRotatef") {
                angles.push_back(call.args[0]);
            }
        }
        EXPECT_EQ(angles, (std::vector<double>{c.first, c.second})) << c.t;
    }
}

TEST_F(BlobsScene, SecondBlobTurnsByTheSumOfBothAngles)
{
    // Nothing undoes the first turn or the scale before the second blob:
    // the matrix left is the translation, the summed turn and the scale.
    frame(190000.0f);
    const auto after = modelview_matrix();
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -120.0f);
    glRotatef(static_cast<float>(190000.0 * -0.02f + 190000.0 * (-1.0f / 51.0f)), 0.7f, 1.0f, 0.4f);
    glScalef(3.0f, 3.0f, 3.0f);
    const auto summed = modelview_matrix();
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(after[i], summed[i], 1e-3) << i;
    }
}

TEST_F(BlobsScene, LeavesLightAndBlendingForTheOutro)
{
    const int depth = modelview_depth();
    frame(170000.0f);
    EXPECT_EQ(light0_position(), (std::array<float, 4>{0, 0, -70, 1}));
    EXPECT_EQ(light0(GL_AMBIENT), (std::array<float, 4>{0.3f, 0.3f, 0.3f, 1}));
    EXPECT_EQ(light0(GL_DIFFUSE), (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(light0(GL_SPECULAR), (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_FALSE(enabled(GL_DEPTH_TEST));
    EXPECT_TRUE(enabled(GL_BLEND));
    EXPECT_FALSE(enabled(GL_TEXTURE_2D));
    EXPECT_EQ(blend_function(), (std::array<GLint, 2>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(clear_colour(), (std::array<float, 4>{0.45f, 0.45f, 0.45f, 1}));
    EXPECT_EQ(modelview_depth(), depth);
}

TEST_F(BlobsScene, BlobsFillTheMiddleOfTheGrey)
{
    // A clear overlay, so only the blobs and the grey show.
    texture_table[overlay_slot] = solid_texture(0, 0, 0, 0);
    glClearColor(0.45f, 0.45f, 0.45f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    frame(200000.0f);
    const auto rgba = offscreen::read_pixels();
    const std::array<std::uint8_t, 4> grey = {115, 115, 115, 115};
    auto is_grey = [&](int x, int y) {
        const auto p = pixel(rgba, x, y);
        return p[0] == grey[0] && p[1] == grey[1] && p[2] == grey[2];
    };
    // The blobs reach about 51 units from their centre 120 units away, just
    // past the top and bottom of the view but not into its corners.
    EXPECT_FALSE(is_grey(test_width / 2, test_height / 2));
    EXPECT_FALSE(is_grey(test_width / 2 + 20, test_height / 2 - 20));
    EXPECT_TRUE(is_grey(0, 0));
    EXPECT_TRUE(is_grey(test_width - 1, test_height - 1));
}

}  // namespace
