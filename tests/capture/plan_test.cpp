// Which frames a capture draws: always every grid frame from the start,
// moments between grid frames as extra frames, ranges and storyboard cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/capture/plan.h"

using namespace capture;

namespace {

Plan plan_for(const std::vector<std::string>& arguments)
{
    Options options;
    std::string error;
    EXPECT_TRUE(parse_options(arguments, options, error)) << error;
    Plan plan;
    EXPECT_TRUE(make_plan(options, plan, error)) << error;
    return plan;
}

std::vector<std::uint32_t> still_times(const Plan& plan)
{
    std::vector<std::uint32_t> times;
    for (const PlannedFrame& f : plan.frames) {
        if (f.still) {
            times.push_back(f.time_ms);
        }
    }
    return times;
}

TEST(CapturePlan, DrawsEveryFrameFromTheStartUpToAStill)
{
    const Plan plan = plan_for({"--frame", "6"});
    ASSERT_EQ(plan.frames.size(), 361u);   // 0, 16, 33, ... 6000 at 60 fps
    EXPECT_EQ(plan.frames.front().time_ms, 0u);
    EXPECT_EQ(plan.frames.back().time_ms, 6000u);
    EXPECT_EQ(still_times(plan), (std::vector<std::uint32_t>{6000}));
    EXPECT_FALSE(plan.until_show_ends);
}

TEST(CapturePlan, DrawsAMomentBetweenGridFramesAsOneExtraFrame)
{
    const Plan plan = plan_for({"--frame", "0:06.001", "--frame", "0:00.005", "--frame", "6", "--frame", "6.001"});
    std::vector<std::uint32_t> times;
    for (const PlannedFrame& f : plan.frames) {
        times.push_back(f.time_ms);
    }
    ASSERT_EQ(times.size(), 363u);   // the grid up to 6000 plus 5 and 6001, each once
    EXPECT_EQ((std::vector<std::uint32_t>(times.begin(), times.begin() + 3)), (std::vector<std::uint32_t>{0, 5, 16}));
    EXPECT_EQ((std::vector<std::uint32_t>(times.end() - 2, times.end())), (std::vector<std::uint32_t>{6000, 6001}));
    EXPECT_EQ(still_times(plan), (std::vector<std::uint32_t>{5, 6000, 6001}));
    for (const PlannedFrame& f : plan.frames) {
        EXPECT_EQ(f.range_index, -1);
    }
}

TEST(CapturePlan, NumbersTheFramesOfAShortRangeAndStopsAfterIt)
{
    const Plan plan = plan_for({"--video", "v.mp4", "--from", "1", "--to", "2"});
    EXPECT_EQ(plan.range_frames, 60);
    EXPECT_FALSE(plan.until_show_ends);
    ASSERT_EQ(plan.frames.size(), 120u);
    EXPECT_EQ(plan.frames[59].range_index, -1);
    EXPECT_EQ(plan.frames[60].time_ms, 1000u);
    EXPECT_EQ(plan.frames[60].range_index, 0);
    EXPECT_EQ(plan.frames[119].time_ms, 1983u);
    EXPECT_EQ(plan.frames[119].range_index, 59);
}

TEST(CapturePlan, RunsAVideoToTheEndOnUntilTheOutroEndsTheShow)
{
    const Plan plan = plan_for({"--sequence", "seq", "--fps", "24"});
    EXPECT_TRUE(plan.until_show_ends);
    EXPECT_EQ(plan.range_frames, 5400);
    // 225 000 is drawn but, as the frame after the end, not written; the
    // next frame, past the end, is the one the outro ends the show on.
    ASSERT_EQ(plan.frames.size(), 5402u);
    EXPECT_EQ(plan.frames[5399].range_index, 5399);
    EXPECT_EQ(plan.frames[5400].time_ms, 225000u);
    EXPECT_EQ(plan.frames[5400].range_index, -1);
    EXPECT_EQ(plan.frames[5401].time_ms, 225041u);
}

TEST(CapturePlan, SpacesStoryboardCellsEvenlyInsideTheRange)
{
    const Plan plan = plan_for({"--storyboard", "b.png", "--board-frames", "4", "--to", "1", "--fps", "10"});
    std::vector<std::uint32_t> cells;
    for (const PlannedFrame& f : plan.frames) {
        if (f.board_cell >= 0) {
            EXPECT_EQ(f.board_cell, static_cast<int>(cells.size()));
            cells.push_back(f.time_ms);
        }
    }
    EXPECT_EQ(cells, (std::vector<std::uint32_t>{100, 300, 600, 800}));
    EXPECT_EQ(plan.frames.back().time_ms, 800u);   // a storyboard alone stops at its last cell
    EXPECT_FALSE(plan.until_show_ends);
}

// Segments run from the first frame drawn whole, in order and without gaps
// between their whole frames, each ending on one of its own.
TEST(CapturePlan, SplitsTheWorkIntoSegmentsOfAboutEqualCost)
{
    struct Case {
        std::vector<std::string> arguments;
        int count;
        bool exactly;   // as --jobs asks; else as many as pay for themselves
        std::size_t segments;
    };
    const Case cases[] = {
        {{"--video", "v.mp4", "--from", "10", "--to", "100"}, 2, false, 2},
        {{"--video", "v.mp4"}, 4, false, 4},
        {{"--sequence", "seq", "--to", "0.050"}, 8, true, 3},   // never more than its frames
        // Late in the show, another process would first play minutes of the
        // show into one pixel to save a frame or two: not worth it, unless asked.
        {{"--sequence", "seq", "--from", "3:00", "--to", "3:00.050"}, 8, false, 1},
        {{"--sequence", "seq", "--from", "3:00", "--to", "3:00.050"}, 2, true, 2},
        {{"--frame", "6", "--frame", "3:40"}, 2, false, 1},
        {{"--frame", "6", "--frame", "3:40"}, 2, true, 2},
        {{"--frame", "6"}, 2, true, 1},
    };
    for (const Case& c : cases) {
        const Plan plan = plan_for(c.arguments);
        const std::vector<Segment> segments = split_plan(plan, c.count, 640.0 * 480.0, c.exactly);
        ASSERT_EQ(segments.size(), c.segments) << c.arguments[1];
        long whole = 0;
        long covered = 0;
        long last_whole = -1;
        for (std::size_t i = 0; i < plan.frames.size(); ++i) {
            whole += plan.frames[i].whole() ? 1 : 0;
            last_whole = plan.frames[i].whole() ? static_cast<long>(i) : last_whole;
        }
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const Segment& s = segments[i];
            ASSERT_LT(s.first, s.end);
            EXPECT_TRUE(plan.frames[static_cast<std::size_t>(s.first)].whole());
            if (i + 1 < segments.size()) {
                EXPECT_TRUE(plan.frames[static_cast<std::size_t>(s.end - 1)].whole());
                for (long k = s.end; k < segments[i + 1].first; ++k) {
                    EXPECT_FALSE(plan.frames[static_cast<std::size_t>(k)].whole()) << "frame " << k << " left out";
                }
            }
            for (long k = s.first; k < s.end; ++k) {
                covered += plan.frames[static_cast<std::size_t>(k)].whole() ? 1 : 0;
            }
        }
        EXPECT_EQ(covered, whole) << c.arguments[1] << " " << c.count;
        // The last runs on to the end of the plan where the show ends the
        // capture, else stops after its last whole frame.
        EXPECT_EQ(segments.back().end, plan.until_show_ends ? static_cast<long>(plan.frames.size()) : last_whole + 1);
    }
    // The whole show in two: by cost, not by frames. Half the frames end at
    // 1:52.5; tunnel A's dear frames outweigh the cheap scenes around it and
    // the second process's lead-in, and pull the cut back into the cube
    // lattice (1:24.5 to 1:55).
    const Plan show = plan_for({"--video", "v.mp4"});
    const std::vector<Segment> halves = split_plan(show, 2, 640.0 * 480.0, false);
    const std::uint32_t cut = show.frames[static_cast<std::size_t>(halves[1].first)].time_ms;
    EXPECT_GT(cut, 84500u);
    EXPECT_LT(cut, 112500u);
}

// Each moment off the grid ends the stretch that holds it, and the next
// stretch starts on the next whole frame: no process plays on after one.
TEST(CapturePlan, CutsAfterEveryMomentOffTheGrid)
{
    const Plan plan = plan_for({"--frame", "1.001", "--frame", "1.5", "--frame", "2.001", "--frame", "3"});
    const std::vector<Segment> one = {Segment{0, static_cast<long>(plan.frames.size())}};
    std::vector<Segment> whole_frames;
    for (long i = 0; i < static_cast<long>(plan.frames.size()); ++i) {
        if (plan.frames[static_cast<std::size_t>(i)].whole()) {
            whole_frames.push_back({i, i + 1});
        }
    }
    ASSERT_EQ(whole_frames.size(), 4u);
    const std::vector<Segment> pieces = cut_at_moments(plan, one);
    ASSERT_EQ(pieces.size(), 3u);
    // [0 .. 1.001], [1.5 .. 2.001], [3]
    EXPECT_EQ(pieces[0].first, 0);
    EXPECT_EQ(pieces[0].end, whole_frames[0].end);
    EXPECT_EQ(pieces[1].first, whole_frames[1].first);
    EXPECT_EQ(pieces[1].end, whole_frames[2].end);
    EXPECT_EQ(pieces[2].first, whole_frames[3].first);
    EXPECT_EQ(pieces[2].end, whole_frames[3].end);
    for (const Segment& s : pieces) {
        for (long i = s.first; i + 1 < s.end; ++i) {
            EXPECT_FALSE(plan.frames[static_cast<std::size_t>(i)].off_grid) << "a moment before the end of a piece";
        }
    }
    // A process's lead-in leaves the moments out.
    const KindCounts lead_in = kinds_in(plan, pieces[2], true);
    long played = 0;
    for (long n : lead_in) {
        played += n;
    }
    EXPECT_EQ(played, whole_frames[3].end - 2);   // every frame up to 3 s but the two moments
}

TEST(CapturePlan, RefusesRangesTooShortForWhatIsAsked)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"--storyboard", "b.png", "--to", "1", "--fps", "10", "--board-frames", "11"},
         "the storyboard wants 11 frames but 0:00.000 to 0:01.000 at 10 fps holds only 10"},
        {{"--video", "v.mp4", "--from", "1.001", "--to", "1.016"}, "no frame at 60 fps falls between"},
    };
    for (const Case& c : cases) {
        Options options;
        std::string error;
        ASSERT_TRUE(parse_options(c.arguments, options, error)) << error;
        Plan plan;
        EXPECT_FALSE(make_plan(options, plan, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    }
}

}  // namespace
