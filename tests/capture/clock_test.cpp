// The player's clock: every frame on a whole millisecond, no drift over the
// show, and the frame driver switching scenes on the frames the clock says.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hosts/headless/offscreen_host.h"
#include "runtime/demo_state.h"
#include "scenes/scenes.h"
#include "hosts/headless/player.h"
#include "tools/capture/options.h"

using schedule::first_frame_at_or_after;
using schedule::frame_time_ms;
using schedule::show_length_ms;

namespace {

struct FrameTimeCase {
    int fps;
    std::uint64_t frame;
    std::uint32_t ms;
};

TEST(CaptureClock, PutsFramesOnTheFloorOfTheirExactTime)
{
    const FrameTimeCase cases[] = {
        {60, 0, 0},          {60, 1, 16},         {60, 2, 33},      {60, 3, 50},
        {60, 13500, 225000}, {30, 1, 33},         {30, 2, 66},      {24, 1, 41},
        {24, 5400, 225000},  {7, 1, 142},         {7, 1575, 225000}, {1, 225, 225000},
        {1000, 225001, 225001},
    };
    for (const FrameTimeCase& c : cases) {
        EXPECT_EQ(frame_time_ms(c.frame, c.fps), c.ms) << c.fps << " fps, frame " << c.frame;
    }
}

TEST(CaptureClock, NeverDriftsOverAWholeShow)
{
    for (int fps : {1, 7, 24, 25, 30, 50, 60, 144, 1000}) {
        const std::uint32_t short_gap = 1000 / fps;
        const std::uint32_t long_gap = (1000 + fps - 1) / fps;
        std::uint32_t previous = 0;
        for (std::uint64_t k = 1; k <= static_cast<std::uint64_t>(fps) * 225; ++k) {
            const std::uint32_t t = frame_time_ms(k, fps);
            const std::uint32_t gap = t - previous;
            ASSERT_TRUE(gap == short_gap || gap == long_gap) << fps << " fps, frame " << k << " gap " << gap;
            previous = t;
        }
        // After exactly 225 s worth of frames the clock is exactly at 225 s.
        EXPECT_EQ(previous, show_length_ms) << fps << " fps";
    }
}

TEST(CaptureClock, FindsTheFirstFrameAtOrAfterEveryMillisecond)
{
    for (int fps : {7, 24, 60, 144}) {
        for (std::uint32_t ms = 0; ms <= show_length_ms; ++ms) {
            const std::uint64_t k = first_frame_at_or_after(ms, fps);
            ASSERT_GE(frame_time_ms(k, fps), ms) << fps << " fps at " << ms;
            if (k > 0) {
                ASSERT_LT(frame_time_ms(k - 1, fps), ms) << fps << " fps at " << ms;
            }
        }
    }
}

// The real frame driver run on the capture's clock, with no drawing.
class SceneEntries : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(offscreen::open(64, 48)); }
    static void TearDownTestSuite() { offscreen::close(); }
};

struct EntryCase {
    int fps;
    std::vector<std::uint64_t> entries;   // first frame of tunnel A, ..., outro
    std::uint64_t past_the_end;           // the frame the outro ends the show on
};

TEST_F(SceneEntries, EachSceneStartsOnTheFirstFramePastItsWindowStart)
{
    void (*const scenes[])() = {scene_tunnel_a, scene_spinning_cube, scene_cube_lattice, scene_puzzle,
                                scene_tunnel_b, scene_blobs, scene_outro};
    const EntryCase cases[] = {
        // At 60 fps every window boundary is a frame time and stays in the
        // earlier scene: 13 000 ms is frame 780, so tunnel A starts on 781.
        {60, {781, 3121, 5071, 6901, 8161, 10117, 12301}, 13501},
        // At 24 fps 168 600 falls between frames 4046 (168 583) and 4047.
        {24, {313, 1249, 2029, 2761, 3265, 4047, 4921}, 5401},
    };
    for (const EntryCase& c : cases) {
        offscreen::set_ticks(0);
        start_clock();
        glutDisplayFunc(scene_intro);
        const double sweep_before = tunnel_a_sweep;
        std::vector<std::uint64_t> entries;
        void (*showing)() = scene_intro;
        std::uint64_t k = 0;
        for (; frame_time_ms(k, c.fps) <= show_length_ms; ++k) {
            offscreen::set_ticks(frame_time_ms(k, c.fps));
            frame_tick();
            if (offscreen::display_routine() != showing) {
                showing = offscreen::display_routine();
                ASSERT_LT(entries.size(), 7u);
                EXPECT_EQ(showing, scenes[entries.size()]) << c.fps << " fps, frame " << k;
                entries.push_back(k);
            }
        }
        EXPECT_EQ(entries, c.entries) << c.fps << " fps";
        EXPECT_EQ(k, c.past_the_end) << c.fps << " fps";
        // Tunnel A advanced once for each of its frames.
        const double tunnel_a_frames = static_cast<double>(c.entries[1] - c.entries[0]);
        EXPECT_NEAR(tunnel_a_sweep - sweep_before, tunnel_a_frames * 0.02, 1e-9) << c.fps << " fps";
    }
}

}  // namespace
