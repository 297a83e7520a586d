// The intro and the outro: the clear colour and overlay depth each chooses
// from the time, the frame's whole sequence of calls, the end of the show,
// and the fades as they come out on screen one frame behind the colours.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "hosts/headless/offscreen_host.h"
#include "runtime/demo_state.h"
#include "scenes/scenes.h"
#include "support/gl_test.h"
#include "support/overlay_calls.h"
#include "support/show_calls.h"

namespace {

const int title_slot = 3;
const int credits_slot = 19;

class TitleAndCredits : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // Two different ids, so a frame that binds the wrong slot shows.
        texture_table[title_slot] = solid_texture(255, 255, 255, 255);
        texture_table[credits_slot] = solid_texture(255, 255, 255, 255);
    }
    void TearDown() override
    {
        offscreen::on_swap(nullptr);
        GlTest::TearDown();
    }

    // One display call at the given time, recorded. Also notes whether the
    // frame was swapped, and how many calls came before the swap.
    Calls display_at(void (*scene)(), float t)
    {
        scene_time = t;
        calls_at_swap = -1;
        const long swaps_before = offscreen::swap_count();
        offscreen::on_swap([] { calls_at_swap = static_cast<long>(recorder::calls().size()); });
        recorder::start();
        scene();
        Calls log = recorder::stop();
        swapped = offscreen::swap_count() - swaps_before;
        return log;
    }

    static long calls_at_swap;
    long swapped = 0;
};

long TitleAndCredits::calls_at_swap = -1;

// What both scenes wrap around the overlay: destination-alpha blending with
// the depth test off, and both put back afterwards.
Calls blended_overlay(std::uint32_t texture, bool translated, float depth)
{
    Calls calls = {
        {"glDisable", {double(GL_DEPTH_TEST)}},
        {"glBlendFunc", {double(GL_DST_ALPHA), double(GL_ONE_MINUS_DST_ALPHA)}},
        {"glEnable", {double(GL_BLEND)}},
    };
    append(calls, overlay_calls(texture, translated, depth));
    append(calls, {{"glDisable", {double(GL_BLEND)}}, {"glEnable", {double(GL_DEPTH_TEST)}}});
    return calls;
}

struct IntroCase {
    float t;
    bool sets_clear;
    float grey, alpha;   // the clear colour is (grey, grey, grey, alpha)
    bool translated;
    float depth;
};

TEST_F(TitleAndCredits, IntroChoosesClearColourAndDepthByTime)
{
    // Every window is open below and closed above. The values are the
    // 32-bit results of the arithmetic done in double.
    const IntroCase cases[] = {
        {-500.0f, false, 0, 0, false, 0},   // before the clock moves
        {0.0f, false, 0, 0, false, 0},
        {1.0f, true, 0, 0, true, -3.0f},
        {2000.0f, true, 0, 0, true, -3.0f},
        {2001.0f, true, 0, 0.00039999999f, true, -3.0f},   // the ramp starts at 0
        {4500.0f, true, 0, 1.0f, true, -3.0f},              // rounds to exactly 1
        {4501.0f, true, 0, 1.0f, true, -3.0f},
        {8500.0f, true, 0, 1.0f, true, -3.0f},
        {8501.0f, true, 0, 1.0f, true, -2.99933338f},   // the approach starts
        {10000.0f, true, 0, 1.0f, true, -2.0f},
        {11000.0f, true, 0, 1.0f, true, -1.33333337f},
        {11001.0f, true, 0.999499977f, 0.999000013f, true, -1.33266664f},   // the white flash
        {12000.0f, true, 0.49999997f, -4.74974513e-08f, true, -0.666666687f},
        {13000.0f, true, -4.74974513e-08f, -1.00000012f, true, -3.21306288e-08f},
        {13001.0f, false, 0, 0, false, 0},   // past the intro's windows
    };
    for (const IntroCase& c : cases) {
        const Calls log = display_at(scene_intro, c.t);
        Calls expected;
        if (c.sets_clear) {
            expected.push_back({"glClearColor", {c.grey, c.grey, c.grey, c.alpha}});
        }
        append(expected, blended_overlay(texture_table[title_slot], c.translated, c.depth));
        EXPECT_EQ(described(log), described(expected)) << "at " << c.t << " ms";
        EXPECT_EQ(swapped, 1) << "at " << c.t << " ms";
        EXPECT_EQ(calls_at_swap, static_cast<long>(log.size())) << "swap is last, at " << c.t << " ms";
    }
}

TEST_F(TitleAndCredits, IntroCrossesZeroAlphaAndDepthOnlyJustNotAtZero)
{
    // The three values whose sign depends on doing the arithmetic in double:
    // in float they would all come out as exactly 0.
    const Calls at_12000 = display_at(scene_intro, 12000.0f);
    EXPECT_LT(at_12000[0].args[3], 0.0);
    const Calls at_13000 = display_at(scene_intro, 13000.0f);
    const auto translation = std::find_if(at_13000.begin(), at_13000.end(),
                                          [](const GlCall& c) { return c.name == "glTranslatef"; });
    ASSERT_NE(translation, at_13000.end());
    EXPECT_LT(translation->args[2], 0.0);
    EXPECT_GT(translation->args[2], -1e-7);
}

struct OutroCase {
    float t;
    float alpha;   // the clear colour is (0, 0, 0, alpha)
};

TEST_F(TitleAndCredits, OutroLightsFadesAndDrawsUntilTheEnd)
{
    const OutroCase cases[] = {
        {205001.0f, 1.0f},
        {212000.0f, 1.0f},
        {212001.0f, 0.999800026f},
        {214500.0f, 0.5f},
        {217000.0f, 2.52621248e-08f},   // about 0.00000003, not yet 0
        {217001.0f, 0.0f},
        {225000.0f, 0.0f},   // the last frame still drawn
    };
    for (const OutroCase& c : cases) {
        const Calls log = display_at(scene_outro, c.t);
        Calls expected = {
            {"glLightfv", {double(GL_LIGHT0), double(GL_AMBIENT), 1.0f, 1.0f, 1.0f, 1.0f}},
            {"glLightfv", {double(GL_LIGHT0), double(GL_DIFFUSE), 1.0f, 1.0f, 1.0f, 1.0f}},
            {"glLightfv", {double(GL_LIGHT0), double(GL_SPECULAR), 1.0f, 1.0f, 1.0f, 1.0f}},
            {"glClearColor", {0.0f, 0.0f, 0.0f, c.alpha}},
        };
        append(expected, blended_overlay(texture_table[credits_slot], true, -3.0f));
        EXPECT_EQ(described(log), described(expected)) << "at " << c.t << " ms";
        EXPECT_EQ(swapped, 1) << "at " << c.t << " ms";
        EXPECT_EQ(calls_at_swap, static_cast<long>(log.size())) << "swap is last, at " << c.t << " ms";
    }
}

// Written by the normal process exit: every GL call the outro made and the
// swaps, so the parent can see that nothing was drawn or swapped.
long swaps_before_end = 0;
void report_at_exit()
{
    std::string text = "calls:";
    for (const GlCall& c : recorder::calls()) {
        text += " " + c.name;
    }
    std::fprintf(stderr, "%s; swaps: %ld\n", text.c_str(), offscreen::swap_count() - swaps_before_end);
}

using TitleAndCreditsDeathTest = TitleAndCredits;

TEST_F(TitleAndCreditsDeathTest, OutroEndsTheShowAbove225SecondsBeforeDrawing)
{
    // A fresh process for the death, not a fork of one with GL threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            scene_time = 225001.0f;
            swaps_before_end = offscreen::swap_count();
            std::atexit(report_at_exit);
            recorder::start();
            scene_outro();
            std::fprintf(stderr, "the outro returned\n");
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "calls: glLightfv glLightfv glLightfv glClearColor; swaps: 0\n");
}

// ---- the fades on screen ----

// The colour at the centre of the view and the clear colour that the frame
// was cleared with, for one frame of the show.
struct Frame {
    std::uint32_t ms;
    std::array<std::uint8_t, 4> centre;
    std::array<std::uint8_t, 4> corner;
    std::array<float, 4> cleared_with;
};

class Fades : public TitleAndCredits {
protected:
    void SetUp() override
    {
        TitleAndCredits::SetUp();
        // As start-up leaves it: the intro registered, the clock at zero.
        start_ticks = 0.0f;
        glutDisplayFunc(scene_intro);
        glutIdleFunc(frame_tick);
    }
    void TearDown() override
    {
        glutIdleFunc(nullptr);
        glutDisplayFunc(scene_intro);
        TitleAndCredits::TearDown();
    }

    // Runs the show from one time to another at a fixed frame step, as GLUT
    // would: the idle call, then the display routine.
    std::vector<Frame> run(std::uint32_t from, std::uint32_t to, std::uint32_t step)
    {
        std::vector<Frame> frames;
        for (std::uint32_t ms = from; ms <= to; ms += step) {
            std::array<float, 4> cleared = clear_colour();
            for (float& v : cleared) {
                v = std::clamp(v, 0.0f, 1.0f);   // the clear clamps to the buffer's range
            }
            offscreen::set_ticks(ms);
            offscreen::run_frame();
            const std::vector<std::uint8_t> rgba = offscreen::read_pixels();
            frames.push_back({ms, pixel(rgba, test_width / 2, test_height / 2), pixel(rgba, 0, 0), cleared});
        }
        return frames;
    }
};

const Frame& at(const std::vector<Frame>& frames, std::uint32_t ms)
{
    return *std::find_if(frames.begin(), frames.end(), [ms](const Frame& f) { return f.ms >= ms; });
}

// The overlay's weight is the alpha the frame was cleared with; the rest is
// the clear colour. Checks every frame against that, given the overlay's lit
// colour at full weight.
void expect_weighted_by_cleared_alpha(const std::vector<Frame>& frames, const std::array<std::uint8_t, 4>& full)
{
    for (const Frame& f : frames) {
        const float a = f.cleared_with[3];
        for (int i = 0; i < 3; ++i) {
            const double expected = full[i] * a + 255.0 * f.cleared_with[i] * (1.0 - a);
            EXPECT_NEAR(f.centre[i], expected, 3.0) << "channel " << i << " at " << f.ms << " ms";
        }
    }
}

TEST_F(Fades, TitleFadesInHoldsAndDissolvesOneFrameBehind)
{
    // The intro sets no material. Lit by OpenGL's default one, the title's
    // colour changes as it nears the light at the eye; with a purely
    // emissive one it is the same magenta at every depth, so its weight can
    // be read off the screen throughout.
    const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float magenta[4] = {1.0f, 0.0f, 0.5f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, magenta);

    const std::vector<Frame> frames = run(0, 13000, 50);
    const std::array<std::uint8_t, 4> full = at(frames, 6000).centre;
    EXPECT_EQ(full[0], 255);
    EXPECT_EQ(full[1], 0);
    EXPECT_NEAR(full[2], 128, 1);

    // Black before the fade, including the first frame after the clock
    // moves: the title is never seen before 2 s.
    EXPECT_EQ(frames.front().centre[0], 0);   // 0 ms: the quad lies in the eye plane
    EXPECT_EQ(at(frames, 50).centre[0], 0);
    EXPECT_EQ(at(frames, 1000).centre[0], 0);
    EXPECT_EQ(at(frames, 2000).centre[0], 0);
    // Partway in at 3 s: the alpha set at 2.95 s, 0.38.
    EXPECT_NEAR(at(frames, 3000).centre[0], 0.38 * 255, 3.0);
    // Held at full weight with a black border at -3.
    EXPECT_EQ(at(frames, 6000).corner[0], 0);
    // Grown past the view's edges during the approach.
    EXPECT_EQ(at(frames, 10000).corner, full);
    // Dissolving into white and grey from 11 s: the grey shows in green.
    EXPECT_GT(at(frames, 11500).centre[1], 50);
    EXPECT_LT(at(frames, 11500).centre[0], 255);
    // Only the darkening grey from 12 s.
    EXPECT_EQ(at(frames, 12500).centre, at(frames, 12500).corner);
    EXPECT_NEAR(at(frames, 12500).centre[1], (1.0 - 1450 * 0.0005) * 255, 2.0);

    expect_weighted_by_cleared_alpha({frames.begin() + 1, frames.end()}, full);
}

TEST_F(Fades, CreditsHoldThenFadeToBlack)
{
    // What the blob scene leaves: its amber material on both faces, light 0
    // 70 units in front of the eye, and its opaque grey clear colour.
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, components(amber_material.ambient));
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, components(amber_material.diffuse));
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, components(amber_material.specular));
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, components(amber_material.emission));
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50.0f);
    glTranslatef(0.0f, 0.0f, -70.0f);
    glLightfv(GL_LIGHT0, GL_POSITION, components(light_position_origin));
    glLoadIdentity();
    glClearColor(0.45f, 0.45f, 0.45f, 1.0f);

    const std::vector<Frame> frames = run(205001, 219001, 100);

    // The light is behind the card: only the ambient terms light it,
    // 0.9, 0.6, 0 times 0.2 + 1, clamped.
    const std::array<std::uint8_t, 4> full = at(frames, 210000).centre;
    EXPECT_EQ(full[0], 255);
    EXPECT_NEAR(full[1], 0.72 * 255, 2.0);
    EXPECT_EQ(full[2], 0);

    // The first frame is cleared with the blobs' grey, which shows in the
    // border; the credits are at full weight already.
    EXPECT_EQ(frames.front().centre, full);
    EXPECT_EQ(frames.front().corner[0], 115);
    EXPECT_EQ(at(frames, 210000).corner[0], 0);
    // Halfway through the fade (alpha set at 214.4 s: 0.52), then black.
    EXPECT_NEAR(at(frames, 214500).centre[1], 0.52 * full[1], 3.0);
    EXPECT_EQ(at(frames, 218000).centre[0], 0);
    EXPECT_EQ(at(frames, 219000).centre[0], 0);

    expect_weighted_by_cleared_alpha(frames, full);
}

}  // namespace
