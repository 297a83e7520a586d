// The whole show through the fixed-function layer against the program's own
// drawing: ostrel-capture (Mesa's fixed-function GL) and ostrel-capture-gles
// (the layer on OpenGL ES 3.0) draw the same frames on the same virtual
// clock, and one frame inside each scene must agree within a bound measured
// for that scene.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/show_table.h"
#include "tests/fixed_gl/difference.h"
#include "tools/capture/picture.h"

namespace fs = std::filesystem;

namespace {

// Few frames per second keep the run short; both programs draw the same
// frames, and the scenes' per-frame counters run the same way in both.
const char* const fps = "5";
const char* const size = "640x480";

struct SceneFrame {
    std::string scene;   // its display routine, as the show's table names it
    std::uint32_t time_ms;
    double rmse_bound;   // RGB, 0-255: about twice what was measured, at least 0.1
};

// Measured RGB RMSE at 640x480, 5 fps, Mesa 22.3 llvmpipe: intro 0.046,
// tunnel A 0.122, spinning cube 0.054, cube lattice 0.120, puzzle 0.000,
// tunnel B 0.204, blobs 0.251, outro 0.016 (no pixel off by more than 4).
const SceneFrame measured[] = {
    {"scene_intro", 6000, 0.15},        {"scene_tunnel_a", 30000, 0.3},  {"scene_spinning_cube", 70000, 0.15},
    {"scene_cube_lattice", 100000, 0.3}, {"scene_puzzle", 125000, 0.1},   {"scene_tunnel_b", 150000, 0.4},
    {"scene_blobs", 190000, 0.5},       {"scene_outro", 215000, 0.1},
};
// A scene not measured yet is drawn in the middle of its window and held
// to the loosest bound of the others, until it is measured.
const double unmeasured_bound = 0.5;

// "tunnel_a" for "scene_tunnel_a", for test names and the figures.
std::string short_name(const std::string& routine) { return routine.substr(std::string("scene_").size()); }

// One frame of every scene in the show's table, in time order.
std::vector<SceneFrame> scene_frames()
{
    std::vector<SceneFrame> frames;
    for (const SceneWindow& scene : show_timeline.scenes) {
        SceneFrame frame{scene.routine, static_cast<std::uint32_t>((scene.start + scene.end) / 2), unmeasured_bound};
        for (const SceneFrame& m : measured) {
            if (m.scene == scene.routine) {
                frame = m;
            }
        }
        frames.push_back(frame);
    }
    return frames;
}

fs::path work_dir()
{
    return fs::absolute("fixed_gl_show");
}

std::string still_name(std::uint32_t ms)
{
    char name[32];
    std::snprintf(name, sizeof name, "at-%06lums.png", static_cast<unsigned long>(ms));
    return name;
}

class ShowThroughLayer : public ::testing::TestWithParam<SceneFrame> {
protected:
    // Both programs once for all the scenes, side by side on the two cores.
    static void SetUpTestSuite()
    {
        const fs::path dir = work_dir();
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::string frames;
        for (const SceneFrame& f : scene_frames()) {
            frames += " --frame " + std::to_string(f.time_ms) + "ms";
        }
        const std::string common = frames + " --fps " + fps + " --size " + size + " --show-dir '" SHOW_DIR "'";
        const std::string command = "cd '" + dir.string() + "' && ('" CAPTURE_PROGRAM "' --quiet" + common +
                                    " --dir reference >reference.log 2>&1 & '" LAYER_PROGRAM "'" + common +
                                    " --dir layer >layer.log 2>&1; a=$?; wait $!; b=$?; test $a = 0 -a $b = 0)";
        const int status = std::system(command.c_str());
        ran_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    static bool ran_;
};

bool ShowThroughLayer::ran_ = false;

TEST_P(ShowThroughLayer, SceneFrameMatchesFixedFunction)
{
    ASSERT_TRUE(ran_) << "a capture failed: see " << work_dir() << "/reference.log and layer.log";
    const SceneFrame& f = GetParam();
    capture::Picture expected, actual;
    std::string error;
    ASSERT_TRUE(capture::read_png((work_dir() / "reference" / still_name(f.time_ms)).string(), expected, error))
        << error;
    ASSERT_TRUE(capture::read_png((work_dir() / "layer" / still_name(f.time_ms)).string(), actual, error)) << error;
    ASSERT_EQ(expected.width, actual.width);
    ASSERT_EQ(expected.height, actual.height);
    const fixed_gl_test::Difference d = fixed_gl_test::rgb_difference(expected.rgb, actual.rgb, 3);
    std::printf("%-14s %6u ms  RGB RMSE %.3f, largest difference %d, %.3f %% of pixels off by more than %d\n",
                short_name(f.scene).c_str(), f.time_ms, d.rmse, d.largest, 100.0 * d.share_off, fixed_gl_test::off_by);
    EXPECT_LE(d.rmse, f.rmse_bound);
    EXPECT_GT(fixed_gl_test::distinct_colours(expected.rgb, 3), 2);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ShowThroughLayer, ::testing::ValuesIn(scene_frames()),
                         [](const ::testing::TestParamInfo<SceneFrame>& info) {
                             return short_name(info.param.scene);
                         });

// A measurement for a scene the table no longer has would go unused: the
// list is out of date.
TEST(ShowThroughLayerList, EveryMeasuredSceneIsInTheShow)
{
    for (const SceneFrame& m : measured) {
        bool found = false;
        for (const SceneWindow& scene : show_timeline.scenes) {
            found = found || m.scene == scene.routine;
        }
        EXPECT_TRUE(found) << m.scene << " is measured but not in the show's table";
    }
}

}  // namespace
