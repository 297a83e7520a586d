// The clock and sequencer: which scene every time selects, which values
// advance where, and the puzzle's triangle wave.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>

#include "hosts/headless/offscreen_host.h"
#include "runtime/demo_state.h"
#include "scenes/scenes.h"
#include "support/gl_test.h"

namespace {

class FrameDriver : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        start_ticks = 0.0f;
        glutDisplayFunc(scene_intro);
    }
    // One idle call at the given scene time.
    void tick_at(std::uint32_t ms)
    {
        offscreen::set_ticks(ms);
        frame_tick();
    }
};

struct WindowCase {
    std::uint32_t ms;
    void (*scene)();
};

TEST_F(FrameDriver, PicksTheSceneOfEveryWindowBoundary)
{
    // Each window is open below and closed above.
    const WindowCase cases[] = {
        {0, scene_intro},              {1, scene_intro},
        {13000, scene_intro},          {13001, scene_tunnel_a},
        {52000, scene_tunnel_a},       {52001, scene_spinning_cube},
        {84500, scene_spinning_cube},  {84501, scene_cube_lattice},
        {115000, scene_cube_lattice},  {115001, scene_puzzle},
        {136000, scene_puzzle},        {136001, scene_tunnel_b},
        {168600, scene_tunnel_b},      {168601, scene_blobs},
        {205000, scene_blobs},         {205001, scene_outro},
        {225000, scene_outro},         {225001, scene_outro},
    };
    for (const WindowCase& c : cases) {
        glutDisplayFunc(scene_intro);
        tick_at(c.ms);
        EXPECT_EQ(offscreen::display_routine(), c.scene) << "at " << c.ms << " ms";
        EXPECT_EQ(scene_time, static_cast<float>(c.ms));
    }
}

// The scenes test their own windows against the named ends: each must be
// where the frame driver really leaves that scene, whatever row the scene
// has in the table.
TEST_F(FrameDriver, EachNamedWindowEndIsWhereItsSceneHandsOver)
{
    struct NamedEnd {
        const char* name;
        float end;
        void (*scene)();
    };
    const NamedEnd ends[] = {
        {"intro_end", intro_end, scene_intro},
        {"tunnel_a_end", tunnel_a_end, scene_tunnel_a},
        {"spinning_cube_end", spinning_cube_end, scene_spinning_cube},
        {"cube_lattice_end", cube_lattice_end, scene_cube_lattice},
        {"puzzle_end", puzzle_end, scene_puzzle},
        {"tunnel_b_end", tunnel_b_end, scene_tunnel_b},
        {"blobs_end", blobs_end, scene_blobs},
    };
    for (const NamedEnd& e : ends) {
        const std::uint32_t last = static_cast<std::uint32_t>(e.end);
        glutDisplayFunc(scene_intro);
        tick_at(last);
        EXPECT_EQ(offscreen::display_routine(), e.scene) << e.name << ": the scene's last ms";
        tick_at(last + 1);
        EXPECT_NE(offscreen::display_routine(), e.scene) << e.name << ": the ms after";
    }
}

TEST_F(FrameDriver, NeverRegistersTheIntroItself)
{
    // Once another scene is registered, a time back in the intro's window
    // (the clock before it has moved) leaves it in place.
    glutDisplayFunc(scene_blobs);
    tick_at(0);
    EXPECT_EQ(offscreen::display_routine(), scene_blobs);
    start_ticks = 1000.0f;
    tick_at(500);   // negative scene time
    EXPECT_EQ(scene_time, -500.0f);
    EXPECT_EQ(offscreen::display_routine(), scene_blobs);
}

TEST_F(FrameDriver, ReadsTheCounterAsUnsignedAndSubtractsInDouble)
{
    // The zero is the counter rounded to a float; each time after it is the
    // exact count less that float, rounded once. A signed reading, or the
    // difference taken in float (steps of 256 ms up there), changes both
    // the time and, near a boundary, the scene.
    struct Case {
        std::uint32_t zero_count, count;
        float start, time;
        void (*scene)();
    };
    const Case cases[] = {
        {0x80000000u, 0x80000000u + 13001u, 2147483648.0f, 13001.0f, scene_tunnel_a},
        {4000000123u, 4000000123u + 60000u, 4000000000.0f, 60123.0f, scene_spinning_cube},
        {3000000000u, 3000000000u + 205001u, 3000000000.0f, 205001.0f, scene_outro},
        {3000000000u, 3000000000u + 205000u, 3000000000.0f, 205000.0f, scene_blobs},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 4294967296.0f, -1.0f, scene_intro},
    };
    for (const Case& c : cases) {
        offscreen::set_ticks(c.zero_count);
        start_clock();
        EXPECT_EQ(start_ticks, c.start) << c.zero_count;
        glutDisplayFunc(scene_intro);
        tick_at(c.count);
        EXPECT_EQ(scene_time, c.time) << c.count;
        EXPECT_EQ(offscreen::display_routine(), c.scene) << c.count;
    }
}

TEST_F(FrameDriver, ClearsResetsAndRequestsARedisplay)
{
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glTranslatef(1, 2, 3);
    recorder::start();
    tick_at(100);
    auto calls = recorder::stop();
    EXPECT_EQ(recorder::names(calls), (std::vector<std::string>{"glClear", "glLoadIdentity", "glFlush"}));
    EXPECT_EQ(calls[0].args[0], double(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    EXPECT_EQ(modelview_matrix()[12], 0.0f);
    auto rgba = offscreen::read_pixels();
    EXPECT_EQ(pixel(rgba, 5, 5)[1], 255);   // cleared with the colour in force
    EXPECT_EQ(pixel(rgba, 5, 5)[0], 0);
}

// The values that advance per idle call, read after one call at each time.
struct Values {
    float a_spin;
    double a_sweep;
    float phase;
    float b_spin;
    double b_sweep;
};

Values values() { return {tunnel_a_spin, tunnel_a_sweep, puzzle_phase, tunnel_b_spin, tunnel_b_sweep}; }

TEST_F(FrameDriver, AdvancesOnlyTheValuesOfTheWindowInForce)
{
    tunnel_a_spin = 15.0f;
    tunnel_a_sweep = 0.0;
    puzzle_phase = 28.0f;
    puzzle_step = 0.0f;
    tunnel_b_spin = 15.0f;
    tunnel_b_sweep = 0.0;

    struct Case {
        std::uint32_t ms;
        bool a, puzzle, b;
    };
    const Case cases[] = {
        {0, false, false, false},     {13000, false, false, false}, {13001, true, false, false},
        {52000, true, false, false},  {60000, false, false, false}, {100000, false, false, false},
        {115000, false, false, false}, {115001, false, true, false}, {136000, false, true, false},
        {136001, false, false, true}, {168600, false, false, true}, {180000, false, false, false},
        {220000, false, false, false}, {13500, true, false, false},
    };
    for (const Case& c : cases) {
        const Values before = values();
        tick_at(c.ms);
        const Values after = values();
        EXPECT_EQ(after.a_spin, c.a ? static_cast<float>(before.a_spin + 0.08) : before.a_spin) << c.ms;
        EXPECT_EQ(after.a_sweep, c.a ? before.a_sweep + 0.02 : before.a_sweep) << c.ms;
        EXPECT_EQ(after.phase != before.phase, c.puzzle) << c.ms;
        EXPECT_EQ(after.b_spin, c.b ? static_cast<float>(before.b_spin + 0.08) : before.b_spin) << c.ms;
        EXPECT_EQ(after.b_sweep, c.b ? before.b_sweep + 0.02 : before.b_sweep) << c.ms;
    }
    // Nothing was ever reset: the last case went back into tunnel A's window.
    EXPECT_EQ(tunnel_a_sweep, ((0.02 + 0.02) + 0.02));
}

TEST_F(FrameDriver, SpinAccumulatesInFloatAndSweepInDouble)
{
    tunnel_a_spin = 15.0f;
    tunnel_a_sweep = 0.0;
    float spin = 15.0f;
    double sweep = 0.0;
    for (int i = 0; i < 3000; ++i) {
        tick_at(20000);
        spin = static_cast<float>(static_cast<double>(spin) + 0.08);
        sweep += 0.02;
    }
    EXPECT_EQ(tunnel_a_spin, spin);
    EXPECT_EQ(tunnel_a_sweep, sweep);
    EXPECT_NEAR(tunnel_a_spin, 15.0 + 3000 * 0.08, 0.05);   // float rounding stays small
}

TEST_F(FrameDriver, PuzzlePhaseIsATriangleWaveOf1868Calls)
{
    puzzle_phase = 28.0f;
    puzzle_step = 0.0f;
    tick_at(120000);
    EXPECT_EQ(puzzle_phase, 27.97f);
    EXPECT_EQ(puzzle_step, -0.03f);

    float lowest = puzzle_phase;
    int calls = 1;
    while (puzzle_step < 0) {
        tick_at(120000);
        ++calls;
        lowest = std::min(lowest, puzzle_phase);
        ASSERT_LT(calls, 5000);
    }
    // 934 falling calls, then the turn.
    EXPECT_EQ(calls, 935);
    EXPECT_NEAR(lowest, -0.0202f, 0.0005f);
    EXPECT_LT(lowest, 0.0f);

    while (puzzle_step > 0) {
        tick_at(120000);
        ++calls;
        ASSERT_LT(calls, 5000);
    }
    // Back at exactly 28 after 1 868 calls, then turning down again.
    EXPECT_EQ(calls, 1869);
    EXPECT_EQ(puzzle_phase, 27.97f);
}

}  // namespace
