// The spinning cube: the call sequence of a frame, the shells, the depth
// jumps and the approach, read back through the recorder.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "hosts/headless/offscreen_host.h"
#include "runtime/demo_state.h"
#include "scenes/scenes.h"
#include "support/gl_test.h"
#include "support/show_calls.h"

namespace {

// What the group's placement and drawing come down to, in order: the
// rotations, translations and cubes (by half-size) after the identity.
struct Step {
    enum Kind { rotate, translate, cube } kind;
    std::vector<double> args;   // rotation or translation arguments; the half-size of a cube
};

struct Frame {
    std::vector<GlCall> calls;
    std::vector<Step> group;   // from the identity to the release of the cubes' texture
};

Frame read_frame(std::vector<GlCall> calls)
{
    Frame frame{std::move(calls), {}};
    // The group starts at the identity loaded after the cubes' texture is
    // bound (the frame driver loads one of its own before the scene).
    bool bound = false;
    bool in_group = false;
    bool in_batch = false;
    bool first_corner = false;
    for (const GlCall& c : frame.calls) {
        if (!in_group) {
            bound = bound || c.name == "EnableTexture";
            in_group = bound && c.name == "glLoadIdentity";
            continue;
        }
        if (c.name == "DisableTexture") {
            break;
        }
        if (c.name == "glBegin") {
            in_batch = true;
            first_corner = true;
        } else if (c.name == "glEnd") {
            in_batch = false;
        } else if (in_batch && c.name == "glVertex3f" && first_corner) {
            // The first corner of every cube is (h, h, -h).
            frame.group.push_back(Step{Step::cube, {c.args[0]}});
            first_corner = false;
        } else if (c.name == "glRotatef") {
            frame.group.push_back(Step{Step::rotate, c.args});
        } else if (c.name == "glTranslatef") {
            frame.group.push_back(Step{Step::translate, c.args});
        } else if (!in_batch) {
            ADD_FAILURE() << "unexpected " << recorder::describe(c) << " in the group";
        }
    }
    return frame;
}

// The depth a jump picks at time t.
float picked_depth(float t)
{
    return static_cast<float>(std::sin(static_cast<double>(t)) * 15.0 - 70.0);
}

std::uint32_t cube_texture() { return slot_texture(slot_sticks8); }
std::uint32_t overlay_texture() { return slot_texture(slot_tentacle); }

class SpinningCube : public SceneTest {
protected:
    static Frame frame_at(float t) { return read_frame(record_scene(scene_spinning_cube, t)); }
    // The translations between the identity and the big cube's rotation:
    // the approach (if any), then the depth.
    static std::vector<std::vector<double>> placement(const Frame& f)
    {
        std::vector<std::vector<double>> out;
        for (const Step& s : f.group) {
            if (s.kind != Step::translate) {
                break;
            }
            out.push_back(s.args);
        }
        return out;
    }
    static float depth_of(const Frame& f)
    {
        const auto p = placement(f);
        return p.empty() ? NAN : static_cast<float>(p.back()[2]);
    }
};

TEST_F(SpinningCube, DrawsTheFrameInOrder)
{
    frame_at(58600.0f);   // a jump, so the depth is known
    const Frame f = frame_at(60000.0f);
    const std::vector<std::string> opening = {
        call("glClearColor", {1, 1, 1, 0.5}),
        call("glLightfv", {GL_LIGHT0, GL_AMBIENT, 0, 0, 0, 1}),
        call("glTranslatef", {0, 0, 2}),
        call("glLightfv", {GL_LIGHT0, GL_POSITION, 0, 0, 0, 1}),
        call("glMaterialfv", {GL_FRONT, GL_AMBIENT, 1, 1, 1, 1}),
        call("glMaterialfv", {GL_FRONT, GL_DIFFUSE, 1, 1, 1, 1}),
        call("glMaterialfv", {GL_FRONT, GL_SPECULAR, 0, 0, 0, 1}),
        call("glMaterialfv", {GL_FRONT, GL_EMISSION, 0, 0, 0, 1}),
        call("glMaterialf", {GL_FRONT, GL_SHININESS, 20}),
        call("glDisable", {GL_BLEND}),
        call("glEnable", {GL_DEPTH_TEST}),
        call("EnableTexture", {double(cube_texture())}),
        call("glLoadIdentity"),
        call("glTranslatef", {0, 0, picked_depth(58600.0f)}),
        call("glRotatef", {9000.0f * 0.033333335f, 0.5f, 0.2f, 1.0f}),
        call("glBegin", {GL_QUADS}),
    };
    const auto all = described(f.calls);
    ASSERT_GT(all.size(), opening.size());
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + opening.size()), opening);

    // After the last cube the last shell steps back to its centre, then
    // the texture is released and the overlay laid on.
    const std::vector<std::string> closing = {
        call("glTranslatef", {0, 0, 38.399998f}),
        call("DisableTexture"),
        call("glDisable", {GL_DEPTH_TEST}),
        call("glBlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}),
        call("glEnable", {GL_BLEND}),
        call("glPushMatrix"),
        call("glLoadIdentity"),
        call("glTranslatef", {0, 0, -2.89f}),
        call("EnableTexture", {double(overlay_texture())}),
    };
    std::size_t released = 0;
    while (released < f.calls.size() && f.calls[released].name != "DisableTexture") {
        ++released;
    }
    ASSERT_GT(released, 0u);
    ASSERT_LT(released + closing.size(), all.size());
    EXPECT_EQ(std::vector<std::string>(all.begin() + released - 1, all.begin() + released - 1 + closing.size()),
              closing);
    const std::vector<std::string> end = {call("glPopMatrix"), call("DisableTexture"),
                                          call("glDisable", {GL_BLEND}), call("glEnable", {GL_DEPTH_TEST})};
    EXPECT_EQ(std::vector<std::string>(all.end() - end.size(), all.end()), end);

    // One binding serves all 43 cubes; only the overlay adds a batch.
    EXPECT_EQ(recorder::count(f.calls, "glBegin"), 44u);
    EXPECT_EQ(recorder::count(f.calls, "EnableTexture"), 2u);
    EXPECT_EQ(recorder::count(f.calls, "glPushMatrix"), 1u);   // the overlay's own
}

TEST_F(SpinningCube, ShellsSitAtTheirDistancesWithTheirSizes)
{
    // The distances are the float nearest 4.7 times J, plus 5.5, rounded
    // once: for J = 3, 6 and 7 that is one step below the float nearest
    // the decimal value.
    const float distances[7] = {10.2f, 14.9f, std::nextafter(19.6f, 0.0f), 24.3f,
                                29.0f, std::nextafter(33.7f, 0.0f), std::nextafter(38.4f, 0.0f)};
    EXPECT_EQ(distances[2], 19.599998f);
    EXPECT_EQ(distances[5], 33.699997f);
    EXPECT_EQ(distances[6], 38.399998f);
    const float half_sizes[7] = {2.5f, 1.6666666f, 1.25f, 1.0f, 0.8333333f, 0.71428573f, 0.625f};

    const Frame f = frame_at(60000.0f);
    // depth, big rotation, big cube; then per shell a rotation and 12
    // translations around 6 cubes.
    ASSERT_EQ(f.group.size(), 3u + 7u * (1u + 12u + 6u));
    EXPECT_EQ(f.group[2].kind, Step::cube);
    EXPECT_EQ(f.group[2].args[0], 5.0);
    std::size_t i = 3;
    for (int shell = 0; shell < 7; ++shell) {
        ASSERT_EQ(f.group[i].kind, Step::rotate) << "shell " << shell + 1;
        ++i;
        // Offsets of the six cubes: +y, -x, -y, +x, +z, -z, then back to 0.
        const double m = distances[shell];
        const std::vector<std::array<double, 3>> places = {{0, m, 0}, {-m, 0, 0}, {0, -m, 0},
                                                           {m, 0, 0}, {0, 0, m},  {0, 0, -m}};
        std::array<double, 3> offset{};
        std::size_t cube = 0;
        for (; i < f.group.size() && f.group[i].kind != Step::rotate; ++i) {
            const Step& s = f.group[i];
            if (s.kind == Step::translate) {
                for (int a = 0; a < 3; ++a) {
                    EXPECT_TRUE(s.args[a] == 0 || std::fabs(s.args[a]) == m)
                        << "shell " << shell + 1 << " moves by " << s.args[a];
                    offset[a] += s.args[a];
                }
            } else {
                ASSERT_LT(cube, places.size());
                EXPECT_EQ(offset, places[cube]) << "shell " << shell + 1 << " cube " << cube;
                EXPECT_EQ(s.args[0], double(half_sizes[shell])) << "shell " << shell + 1;
                ++cube;
            }
        }
        EXPECT_EQ(cube, 6u);
        EXPECT_EQ(offset, (std::array<double, 3>{0, 0, 0})) << "shell " << shell + 1;
    }
}

TEST_F(SpinningCube, EachShellLagsFurtherBehindTheBigCube)
{
    const float t = 84500.0f;   // the clock reads 33 500
    const Frame f = frame_at(t);
    std::vector<double> angles;
    for (const Step& s : f.group) {
        if (s.kind == Step::rotate) {
            EXPECT_EQ(std::vector<double>(s.args.begin() + 1, s.args.end()),
                      (std::vector<double>{0.5f, 0.2f, 1.0f}));
            angles.push_back(s.args[0]);
        }
    }
    ASSERT_EQ(angles.size(), 8u);
    EXPECT_EQ(angles[0], 1116.6667f);   // unreduced
    // Shell J turns by -clock / 240 times (1 + 1/2 + ... + 1/J) against the big cube.
    double relative = 0.0;
    double harmonic = 0.0;
    for (int shell = 1; shell <= 7; ++shell) {
        relative += angles[shell];
        harmonic += 1.0 / shell;
        EXPECT_NEAR(relative, -33500.0 * harmonic / 240.0, 1e-3) << "shell " << shell;
    }
    EXPECT_NEAR(relative, -33500.0 * 0.0108036, 0.01);

    // Nothing but the rotations is left on the matrix: the translations of
    // each shell cancel and there is no push or pop to undo them.
    const auto after_frame = modelview_matrix();
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, depth_of(f));
    for (double a : angles) {
        glRotatef(static_cast<float>(a), 0.5f, 0.2f, 1.0f);
    }
    const auto rotations_only = modelview_matrix();
    for (int e = 0; e < 16; ++e) {
        EXPECT_NEAR(after_frame[e], rotations_only[e], 1e-4) << "element " << e;
    }
}

TEST_F(SpinningCube, BigCubeIsAlreadyTurnedOnTheFirstFrame)
{
    const Frame f = frame_at(52001.0f);
    ASSERT_GE(f.group.size(), 2u);
    ASSERT_EQ(f.group[1].kind, Step::rotate);
    EXPECT_NEAR(f.group[1].args[0], 33.37, 0.01);
}

TEST_F(SpinningCube, JumpsOnlyInsideItsWindows)
{
    const float earlier = 52010.0f;
    struct Case {
        float t;
        bool jumps;
    };
    const Case cases[] = {
        {52001.0f, true},   {52049.0f, true},   {52050.0f, false},  {55299.0f, false},
        {55300.0f, true},   {55349.9f, true},   {55350.0f, false},  {68500.0f, true},
        {68549.5f, true},   {68550.0f, false},  {68999.0f, false},
        // Windows that would open at or after 69 s stay shut.
        {71800.0f, false},  {71849.0f, false},  {84500.0f, false},
    };
    for (const Case& c : cases) {
        frame_at(earlier);
        ASSERT_EQ(depth_of(frame_at(earlier)), picked_depth(earlier));
        ASSERT_NE(picked_depth(c.t), picked_depth(earlier)) << c.t;
        EXPECT_EQ(depth_of(frame_at(c.t)), c.jumps ? picked_depth(c.t) : picked_depth(earlier))
            << "at " << c.t;
    }
}

TEST_F(SpinningCube, EveryMillisecondOfEveryWindowPicksItsOwnDepthInDouble)
{
    // The sine is taken of the clock in double and the depth rounded once:
    // a sine rounded to float first lands one float step off at 9 of these
    // 300 moments. A tiny viewport keeps the frames cheap.
    glViewport(0, 0, 4, 4);
    for (int window = 0; window < 6; ++window) {
        for (int ms = 0; ms < 50; ++ms) {
            const float t = 52000.0f + 3300.0f * window + ms;
            EXPECT_EQ(depth_of(frame_at(t)), picked_depth(t)) << "at " << t;
        }
    }
}

TEST_F(SpinningCube, PickedDepthsStayBetweenMinus85AndMinus55)
{
    for (float t = 52000.0f; t < 69000.0f; t += 3300.0f) {
        for (float d = 1.0f; d < 50.0f; d += 7.0f) {
            const float depth = depth_of(frame_at(t + d));
            EXPECT_GE(depth, -85.0f);
            EXPECT_LE(depth, -55.0f);
        }
    }
}

using SpinningCubeDeathTest = SpinningCube;

TEST_F(SpinningCubeDeathTest, WithEveryWindowMissedTheGroupStaysAtMinus70)
{
    // The depth lives for the whole run, so only a fresh process shows the
    // value it starts with: a first frame after the last window keeps it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const float depth = depth_of(frame_at(70000.0f));
            std::fprintf(stderr, "depth %g\n", depth);
            std::exit(depth == -70.0f ? 0 : 1);
        },
        testing::ExitedWithCode(0), "depth -70\n");
}

TEST_F(SpinningCube, DepthStaysUntilTheNextJumpThroughFramesAndScenes)
{
    start_ticks = 0.0f;
    glutIdleFunc(frame_tick);
    glutDisplayFunc(scene_intro);
    struct Visit {
        std::uint32_t ms;
        float depth_from;   // the moment whose jump the depth should show; 0 for another scene
    };
    // Every frame inside a window picks afresh; the last pick stays, also
    // across a visit to the lattice.
    const Visit visits[] = {{55300, 55300}, {55340, 55340}, {56000, 55340}, {58599, 55340},
                          {58600, 58600}, {58610, 58610}, {70000, 58610}, {90000, 0},
                          {75000, 58610}, {84500, 58610}};
    for (const Visit& s : visits) {
        offscreen::set_ticks(s.ms);
        recorder::start();
        offscreen::run_frame();
        const auto log = recorder::stop();
        if (s.depth_from != 0) {
            ASSERT_EQ(offscreen::display_routine(), scene_spinning_cube) << s.ms;
            EXPECT_EQ(depth_of(read_frame(log)), picked_depth(s.depth_from)) << "at " << s.ms;
        }
    }
}

TEST_F(SpinningCube, FliesAtTheViewerOverTheLastFourAndAHalfSeconds)
{
    struct Case {
        float t;
        std::optional<float> approach;
    };
    const Case cases[] = {
        {79999.0f, std::nullopt}, {80000.0f, 0.0f},           {83000.0f, 37.5f},
        {84499.0f, 56.2375f},     {84500.0f, std::nullopt},
    };
    for (const Case& c : cases) {
        const Frame f = frame_at(c.t);
        const auto p = placement(f);
        ASSERT_EQ(p.size(), c.approach ? 2u : 1u) << "at " << c.t;
        if (c.approach) {
            EXPECT_EQ(p[0], (std::vector<double>{0, 0, *c.approach})) << "at " << c.t;
        }
    }
}

}  // namespace
