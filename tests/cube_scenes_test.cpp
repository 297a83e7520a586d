// Both cube scenes through the frame driver: the state each leaves for the
// scenes after it, and what a frame shows.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "hosts/headless/offscreen_host.h"
#include "runtime/demo_state.h"
#include "scenes/scenes.h"
#include "support/gl_test.h"

namespace {

class CubeScenes : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        start_ticks = 0.0f;
        glutIdleFunc(frame_tick);
        glutDisplayFunc(scene_intro);
    }
    // Everything a scene is expected to set, set to something else first.
    static void spoil_state()
    {
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glBlendFunc(GL_ONE, GL_ZERO);
        glEnable(GL_TEXTURE_2D);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        const float grey[4] = {0.3f, 0.3f, 0.3f, 1.0f};
        const float far_away[4] = {5.0f, 5.0f, 5.0f, 1.0f};
        glLightfv(GL_LIGHT0, GL_AMBIENT, grey);
        glLightfv(GL_LIGHT0, GL_POSITION, far_away);
        glMaterialfv(GL_FRONT, GL_AMBIENT, grey);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, grey);
        glMaterialfv(GL_FRONT, GL_SPECULAR, grey);
        glMaterialfv(GL_FRONT, GL_EMISSION, grey);
        glMaterialf(GL_FRONT, GL_SHININESS, 100.0f);
    }
};

TEST_F(CubeScenes, EachLeavesTheStateTheScenesAfterItInherit)
{
    struct Case {
        std::uint32_t ms;
        void (*scene)();
        std::array<float, 4> clear;
    };
    const Case cases[] = {
        {53000, scene_spinning_cube, {1, 1, 1, 0.5f}},
        {83000, scene_spinning_cube, {1, 1, 1, 0.5f}},
        {90000, scene_cube_lattice, {1, 1, 1, 1}},
        {115000, scene_cube_lattice, {1, 1, 1, 1}},
    };
    const std::array<float, 4> white{1, 1, 1, 1};
    const std::array<float, 4> black{0, 0, 0, 1};
    for (const Case& c : cases) {
        spoil_state();
        const long swaps = offscreen::swap_count();
        offscreen::set_ticks(c.ms);
        offscreen::run_frame();
        ASSERT_EQ(offscreen::display_routine(), c.scene) << c.ms;
        EXPECT_EQ(offscreen::swap_count(), swaps + 1) << c.ms;

        EXPECT_FALSE(enabled(GL_BLEND)) << c.ms;
        EXPECT_TRUE(enabled(GL_DEPTH_TEST)) << c.ms;
        EXPECT_FALSE(enabled(GL_TEXTURE_2D)) << c.ms;
        EXPECT_EQ(blend_function(), (std::array<GLint, 2>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA})) << c.ms;
        EXPECT_EQ(clear_colour(), c.clear) << c.ms;
        EXPECT_EQ(modelview_depth(), 1) << c.ms;

        // Light 0 two units in front of the eye, black ambient; the white
        // diffuse and specular of start-up untouched.
        EXPECT_EQ(light0_position(), (std::array<float, 4>{0, 0, 2, 1})) << c.ms;
        EXPECT_EQ(light0(GL_AMBIENT), black) << c.ms;
        EXPECT_EQ(light0(GL_DIFFUSE), white) << c.ms;
        EXPECT_EQ(light0(GL_SPECULAR), white) << c.ms;
        // The matte material with shininess 20 on the front faces.
        EXPECT_EQ(material(GL_FRONT, GL_AMBIENT), white) << c.ms;
        EXPECT_EQ(material(GL_FRONT, GL_DIFFUSE), white) << c.ms;
        EXPECT_EQ(material(GL_FRONT, GL_SPECULAR), black) << c.ms;
        EXPECT_EQ(material(GL_FRONT, GL_EMISSION), black) << c.ms;
        EXPECT_EQ(material(GL_FRONT, GL_SHININESS)[0], 20.0f) << c.ms;
    }
}

}  // namespace
