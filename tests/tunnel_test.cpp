// The two tunnel scenes: where each ring goes, what one frame sends, and the
// state each leaves for the scene after it.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "runtime/demo_state.h"
#include "scenes/scenes.h"
#include "support/gl_test.h"
#include "support/overlay_calls.h"

namespace {

// ---- reading a frame back from the log ----

struct Panel {
    std::vector<GlCall> transform;   // the calls between the panel's push and draw_panel
    double texture = -1;             // the id handed to EnableTexture
};

struct Ring {
    GlCall translate;
    GlCall roll;
    std::vector<Panel> panels;
};

struct Frame {
    std::vector<GlCall> set_up;   // everything before the first ring
    std::vector<Ring> rings;
    std::vector<GlCall> rest;     // everything after the last ring
};

bool is(const GlCall& c, const char* name) { return c.name == name; }

// A ring is a push at the outer level followed by a translation and a roll
// about z; it ends at the matching pop. Inside, each panel is a push, its
// transform, the panel's own calls and a pop.
Frame split_frame(const std::vector<GlCall>& log)
{
    Frame f;
    std::size_t k = 0;
    auto ring_starts_at = [&](std::size_t at) {
        return at + 2 < log.size() && is(log[at], "glPushMatrix") && is(log[at + 1], "glTranslatef") &&
               is(log[at + 2], "glRotatef");
    };
    while (k < log.size() && !ring_starts_at(k)) {
        f.set_up.push_back(log[k++]);
    }
    while (k < log.size() && ring_starts_at(k)) {
        Ring r{log[k + 1], log[k + 2], {}};
        k += 3;
        while (k < log.size() && is(log[k], "glPushMatrix")) {
            Panel p;
            ++k;
            while (k < log.size() && !is(log[k], "EnableTexture")) {
                p.transform.push_back(log[k++]);
            }
            if (k < log.size()) {
                p.texture = log[k].args[0];
            }
            while (k < log.size() && !is(log[k], "glPopMatrix")) {
                ++k;
            }
            ++k;
            r.panels.push_back(p);
        }
        EXPECT_TRUE(k < log.size() && is(log[k], "glPopMatrix")) << "ring " << f.rings.size() << " not closed";
        ++k;
        f.rings.push_back(r);
    }
    f.rest.assign(log.begin() + static_cast<std::ptrdiff_t>(std::min(k, log.size())), log.end());
    return f;
}

::testing::AssertionResult calls_eq(const std::vector<GlCall>& got, const std::vector<GlCall>& want)
{
    const std::size_t n = std::max(got.size(), want.size());
    for (std::size_t k = 0; k < n; ++k) {
        const std::string g = k < got.size() ? recorder::describe(got[k]) : "(nothing)";
        const std::string w = k < want.size() ? recorder::describe(want[k]) : "(nothing)";
        if (k >= got.size() || k >= want.size() || got[k].name != want[k].name || got[k].args != want[k].args) {
            return ::testing::AssertionFailure() << "call " << k << ": got " << g << ", want " << w;
        }
    }
    return ::testing::AssertionSuccess();
}

GlCall call(const char* name, std::vector<double> args) { return GlCall{name, std::move(args)}; }

// A light or material call with its four components, each the float the
// show stores for the decimal written here.
GlCall colour_call(const char* name, double target, double pname, std::array<float, 4> c)
{
    return call(name, {target, pname, c[0], c[1], c[2], c[3]});
}

// The tunnels' panel material: black ambient and diffuse, a near-white
// specular and an amber glow, on both faces.
std::vector<GlCall> glow_material_calls()
{
    return {
        colour_call("glMaterialfv", GL_FRONT_AND_BACK, GL_AMBIENT, {0.0f, 0.0f, 0.0f, 1.0f}),
        colour_call("glMaterialfv", GL_FRONT_AND_BACK, GL_DIFFUSE, {0.0f, 0.0f, 0.0f, 1.0f}),
        colour_call("glMaterialfv", GL_FRONT_AND_BACK, GL_SPECULAR, {0.9f, 0.9f, 0.9f, 1.0f}),
        colour_call("glMaterialfv", GL_FRONT_AND_BACK, GL_EMISSION, {0.95f, 0.65f, 0.0f, 1.0f}),
    };
}

// Light 0 at the origin of the matrix in force: a positional light.
const std::array<float, 4> light_at_origin = {0.0f, 0.0f, 0.0f, 1.0f};

class TunnelTest : public SceneTest {
protected:
    void TearDown() override
    {
        tunnel_a_sweep = 0.0;
        tunnel_a_spin = 15.0f;
        tunnel_b_sweep = 0.0;
        tunnel_b_spin = 15.0f;
        GlTest::TearDown();
    }

    Frame frame_a(double sweep, float spin)
    {
        tunnel_a_sweep = sweep;
        tunnel_a_spin = spin;
        recorder::start();
        scene_tunnel_a();
        return split_frame(recorder::stop());
    }
    Frame frame_b(double sweep, float spin)
    {
        tunnel_b_sweep = sweep;
        tunnel_b_spin = spin;
        recorder::start();
        scene_tunnel_b();
        return split_frame(recorder::stop());
    }
};

// ---- ring placement: the shape the rings make, then sample values ----

struct Placement {
    float x, y, z, roll;
};

Placement placement_of(const Ring& r)
{
    return {static_cast<float>(r.translate.args[0]), static_cast<float>(r.translate.args[1]),
            static_cast<float>(r.translate.args[2]), static_cast<float>(r.roll.args[0])};
}

// The difference of two angles in radians, folded into [-pi, pi].
double angle_between(double a, double b) { return std::remainder(a - b, 2.0 * M_PI); }

// Every ring sits on a circle of the given radius about the tunnel's axis,
// turned a fixed step further than the ring before, and rolls about z by
// at most the given amount.
struct RingShape {
    double (*radius)(int ring, double sweep);
    double (*angle)(int ring, double sweep);   // from straight up, clockwise positive
    double most_roll;
};

void expect_ring_shape(const Frame& f, const RingShape& shape, double s, float p)
{
    ASSERT_EQ(f.rings.size(), 45u);
    for (int i = 0; i < 45; ++i) {
        const Placement got = placement_of(f.rings[i]);
        const std::string where = "ring " + std::to_string(i) + " S " + std::to_string(s) + " P " + std::to_string(p);
        const double radius = shape.radius(i, s);
        EXPECT_NEAR(std::hypot(double(got.x), double(got.y)), radius, 1e-6 * std::max(1.0, radius)) << where;
        if (radius > 1e-3) {
            EXPECT_NEAR(angle_between(std::atan2(double(got.x), double(got.y)), shape.angle(i, s)), 0.0, 1e-5) << where;
        }
        EXPECT_LE(std::fabs(got.roll), shape.most_roll) << where;
        EXPECT_EQ(f.rings[i].roll.args, (std::vector<double>{double(got.roll), 0, 0, 1})) << where;
    }
}

const RingShape tunnel_a_shape = {[](int, double s) { return s / 13.0; },
                                  [](int i, double s) { return -i * s / 38.0; }, 100.0};
const RingShape tunnel_b_shape = {[](int n, double) { return n / 3.0; },
                                  [](int n, double s) { return -(45 - n) * s * 0.04; }, 500.0};

// A ring's place to the last bit, where the order of the multiplications in
// the angle and the radius shows in it.
struct ExactPlace {
    double s;
    int ring;
    float x, y;
};

void expect_exact(const ExactPlace& c, const Frame& f)
{
    const Placement got = placement_of(f.rings.at(c.ring));
    EXPECT_EQ(got.x, c.x) << "ring " << c.ring << " at S " << c.s;
    EXPECT_EQ(got.y, c.y) << "ring " << c.ring << " at S " << c.s;
}

struct Sample {
    double s;
    float p;
    int ring;
    Placement about;
};

void expect_samples(const Sample& c, const Frame& f)
{
    const Placement got = placement_of(f.rings.at(c.ring));
    const std::string where = "ring " + std::to_string(c.ring) + " at S " + std::to_string(c.s);
    EXPECT_NEAR(got.x, c.about.x, 1e-6) << where;
    EXPECT_NEAR(got.y, c.about.y, 1e-6) << where;
    EXPECT_NEAR(got.z, c.about.z, 1e-6) << where;
    EXPECT_NEAR(got.roll, c.about.roll, 1e-3) << where;
}

TEST_F(TunnelTest, TunnelAPlacesItsRingsOnOneCircleAtTwoDepths)
{
    const double sweeps[] = {0.0, 0.02, 3.8, 10.0, 2.942526, 20.683604, 29.236553};
    const float spins[] = {15.0f, 800.3f};
    for (double s : sweeps) {
        for (float p : spins) {
            expect_ring_shape(frame_a(s, p), tunnel_a_shape, s, p);
        }
    }
    // (i * S) * -1/38 for the angle, then sin * S * 1/13 from the left.
    const ExactPlace exact[] = {
        {2.942526, 35, -0.0946399942f, -0.205613136f},
        {20.683604, 43, 1.57152402f, -0.248477161f},
        {29.236553, 26, -2.05679822f, 0.909630299f},
    };
    for (const ExactPlace& c : exact) {
        expect_exact(c, frame_a(c.s, 15.0f));
    }

    const Sample samples[] = {
        {0.0, 15.0f, 0, {0, 0, -1, 0}},
        {0.0, 15.0f, 24, {0, 0, -1, 65.938f}},
        {0.0, 15.0f, 44, {0, 0, -2.7182817f, 96.872f}},
        {0.0, 800.3f, 30, {0, 0, -2.7182817f, -77.965f}},
        {3.8, 15.0f, 0, {0, 0.292308f, -1, 0}},
        {3.8, 15.0f, 10, {-0.245968f, 0.157935f, -1, 29.552f}},
    };
    for (const Sample& c : samples) {
        expect_samples(c, frame_a(c.s, c.p));
    }

    // The depth takes the whole step from -1 to -e between rings 24 and 25.
    const Frame f = frame_a(3.8, 15.0f);
    for (int i = 0; i < 45; ++i) {
        EXPECT_EQ(f.rings[i].translate.args[2], i < 25 ? -1.0 : double(-2.7182817f)) << "ring " << i;
    }
}

TEST_F(TunnelTest, TunnelBPlacesItsRingsFurtherOutAndDeeperOneByOne)
{
    const double sweeps[] = {0.0, 0.02, 1.0, 10.0, 1.351999, 14.558659};
    const float spins[] = {15.0f, 800.3f};
    for (double s : sweeps) {
        for (float p : spins) {
            const Frame f = frame_b(s, p);
            expect_ring_shape(f, tunnel_b_shape, s, p);
            for (int n = 0; n < 45; ++n) {
                EXPECT_EQ(f.rings[n].translate.args[2], -n) << "ring " << n;
            }
            // Ring 0 never moves and never rolls.
            EXPECT_EQ(f.rings[0].translate.args, (std::vector<double>{0, 0, 0}));
            EXPECT_EQ(f.rings[0].roll.args[0], 0.0);
        }
    }

    const Sample samples[] = {
        {0.0, 15.0f, 44, {0, 14.666667f, -44, 484.358f}},
        {0.0, 15.0f, 20, {0, 6.666667f, -20, 282.321f}},
        {1.0, 15.0f, 30, {-5.646425f, 8.253356f, -30, 391.663f}},
        {0.0, 800.3f, 40, {0, 13.333333f, -40, 464.583f}},
    };
    for (const Sample& c : samples) {
        expect_samples(c, frame_b(c.s, c.p));
    }
    // ((45 - n) * S) * -0.04 for the angle, then sin * n * 1/3 from the left.
    const ExactPlace exact[] = {
        {1.351999, 16, -5.3333168f, 0.0132132489f},
        {14.558659, 27, 7.83998299f, -4.41980362f},
    };
    for (const ExactPlace& c : exact) {
        expect_exact(c, frame_b(c.s, 15.0f));
    }
}

// ---- one frame ----

TEST_F(TunnelTest, TunnelASetsUpInItsOwnOrder)
{
    const Frame f = frame_a(2.0, 15.0f);
    std::vector<GlCall> want = {
        call("glClearColor", {0, 0, 0, 1}),
        colour_call("glLightfv", GL_LIGHT0, GL_AMBIENT, {0.3f, 0.3f, 0.3f, 1.0f}),   // dim
        colour_call("glLightfv", GL_LIGHT0, GL_DIFFUSE, {1.0f, 1.0f, 1.0f, 1.0f}),
        colour_call("glLightfv", GL_LIGHT0, GL_SPECULAR, {1.0f, 1.0f, 1.0f, 1.0f}),
    };
    for (const GlCall& c : glow_material_calls()) {
        want.push_back(c);
    }
    const std::vector<GlCall> rest = {
        call("glDisable", {GL_DEPTH_TEST}),
        call("glBlendFunc", {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR}),
        call("glEnable", {GL_BLEND}),
        call("glTranslatef", {0, 0, -120}),
        call("glPushMatrix", {}),
        call("glTranslatef", {0, 0, 50}),
        colour_call("glLightfv", GL_LIGHT0, GL_POSITION, light_at_origin),
        call("glPopMatrix", {}),
        call("glLoadIdentity", {}),
    };
    want.insert(want.end(), rest.begin(), rest.end());
    EXPECT_TRUE(calls_eq(f.set_up, want));
}

TEST_F(TunnelTest, TunnelBSetsUpInItsOwnOrderWithoutLightColours)
{
    const Frame f = frame_b(2.0, 15.0f);
    std::vector<GlCall> want = {
        call("glDisable", {GL_DEPTH_TEST}),
        call("glBlendFunc", {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR}),
        call("glEnable", {GL_BLEND}),
        call("glClearColor", {0, 0, 0, 1}),
        call("glLoadIdentity", {}),
        call("glTranslatef", {0, 0, -120}),
        colour_call("glLightfv", GL_LIGHT0, GL_POSITION, light_at_origin),
    };
    for (const GlCall& c : glow_material_calls()) {
        want.push_back(c);
    }
    want.push_back(call("glLoadIdentity", {}));
    EXPECT_TRUE(calls_eq(f.set_up, want));
}

// The calls of one panel between its push and its draw_panel.
std::vector<GlCall> wall(float tx, float ty, float angle, float ax, float ay)
{
    return {call("glTranslatef", {tx, ty, 0}), call("glRotatef", {angle, ax, ay, 0})};
}

TEST_F(TunnelTest, TunnelADrawsEachRingAsASquareTubeOfFourWalls)
{
    const Frame f = frame_a(2.0, 15.0f);
    const std::vector<GlCall> walls[4] = {
        wall(-1, 0, 90, 0, 1),
        wall(1, 0, -90, 0, 1),
        wall(0, -1, -90, 1, 0),
        wall(0, 1, 90, 1, 0),
    };
    ASSERT_EQ(f.rings.size(), 45u);
    for (const Ring& r : f.rings) {
        ASSERT_EQ(r.panels.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(calls_eq(r.panels[k].transform, walls[k])) << "wall " << k;
            EXPECT_EQ(r.panels[k].texture, double(slot_texture(slot_af)));
        }
    }
}

TEST_F(TunnelTest, TunnelBDrawsEachRingAsACrossOfFlatPanels)
{
    const Frame f = frame_b(2.0, 15.0f);
    const std::vector<GlCall> offsets[4] = {
        {call("glTranslatef", {-1, 0, 0})},
        {call("glTranslatef", {1, 0, 0})},
        {call("glTranslatef", {0, -1, 0})},
        {call("glTranslatef", {0, 1, 0})},
    };
    ASSERT_EQ(f.rings.size(), 45u);
    for (const Ring& r : f.rings) {
        ASSERT_EQ(r.panels.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(calls_eq(r.panels[k].transform, offsets[k])) << "panel " << k;
            EXPECT_EQ(r.panels[k].texture, double(slot_texture(slot_ttx)));
        }
    }
}

struct SceneCase {
    const char* name;
    void (*scene)();
    int panel_slot;
    int overlay_slot;
    std::array<float, 4> light_position;
    std::size_t rotations;   // the rolls, plus the walls' turns in tunnel A
};

const SceneCase scene_cases[] = {
    {"tunnel A", scene_tunnel_a, slot_af, slot_el, {0, 0, -70, 1}, 45 + 180},
    {"tunnel B", scene_tunnel_b, slot_ttx, slot_tovl, {0, 0, -120, 1}, 45},
};

TEST_F(TunnelTest, OneFrameIs180PanelsThenTheOverlay)
{
    for (const SceneCase& c : scene_cases) {
        recorder::start();
        c.scene();
        const auto log = recorder::stop();
        const Frame f = split_frame(log);
        const double panel = slot_texture(c.panel_slot);
        const double overlay = slot_texture(c.overlay_slot);

        std::size_t panels = 0;
        std::size_t overlays = 0;
        for (const GlCall& call : log) {
            panels += is(call, "EnableTexture") && call.args[0] == panel ? 1 : 0;
            overlays += is(call, "EnableTexture") && call.args[0] == overlay ? 1 : 0;
        }
        EXPECT_EQ(panels, 180u) << c.name;
        EXPECT_EQ(overlays, 1u) << c.name;
        EXPECT_EQ(recorder::count(log, "EnableTexture"), 181u) << c.name;
        EXPECT_EQ(recorder::count(log, "DisableTexture"), 181u) << c.name;
        EXPECT_EQ(recorder::count(log, "glBegin"), 181u) << c.name;
        EXPECT_EQ(recorder::count(log, "glRotatef"), c.rotations) << c.name;

        // After the last ring: the overlay's blend, then the overlay at -2.89
        // on the identity, and nothing more.
        const std::vector<GlCall> overlay_start = {
            call("glBlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}),
            call("glPushMatrix", {}),
            call("glLoadIdentity", {}),
            call("glTranslatef", {0, 0, -2.89f}),
            call("EnableTexture", {overlay}),
        };
        ASSERT_GE(f.rest.size(), overlay_start.size()) << c.name;
        EXPECT_TRUE(calls_eq(std::vector<GlCall>(f.rest.begin(), f.rest.begin() + 5), overlay_start)) << c.name;
        EXPECT_EQ(f.rest.back().name, "DisableTexture") << c.name;
        EXPECT_EQ(recorder::count(f.rest, "glVertex3f"), 4u) << c.name;
        // And nothing else: the overlay's blend and the standard overlay
        // sequence are all that follows the rings.
        std::vector<GlCall> whole_rest = {call("glBlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA})};
        append(whole_rest, overlay_calls(static_cast<std::uint32_t>(overlay), true, -2.89f));
        EXPECT_TRUE(calls_eq(f.rest, whole_rest)) << c.name;
    }
}

TEST_F(TunnelTest, NeitherTunnelFollowsTheClock)
{
    // All motion comes from the two accumulators: with them fixed, the
    // frame is the same call for call whatever the show time.
    tunnel_a_sweep = tunnel_b_sweep = 3.8;
    tunnel_a_spin = tunnel_b_spin = 47.0f;
    for (const SceneCase& c : scene_cases) {
        std::vector<std::string> frames[2];
        const float times[2] = {20000.0f, 150000.0f};
        for (int k = 0; k < 2; ++k) {
            glLoadIdentity();
            scene_time = times[k];
            recorder::start();
            c.scene();
            for (const GlCall& call : recorder::stop()) {
                frames[k].push_back(recorder::describe(call));
            }
        }
        EXPECT_EQ(frames[0], frames[1]) << c.name;
    }
}

TEST_F(TunnelTest, LeavesTheStateTheNextSceneBuildsOn)
{
    for (const SceneCase& c : scene_cases) {
        // The opposite of everything the scene must leave.
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        glClearColor(1, 1, 1, 1);
        const float grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, grey);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, grey);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, grey);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, grey);
        glEnable(GL_TEXTURE_2D);
        // frame_tick hands over the identity; one extra level shows the
        // scene balances its pushes wherever the stack stands.
        glPushMatrix();
        const int depth = modelview_depth();

        c.scene();

        EXPECT_EQ(modelview_depth(), depth) << c.name;
        EXPECT_EQ(modelview_matrix(), (std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}))
            << c.name;
        glPopMatrix();
        EXPECT_EQ(light0_position(), c.light_position) << c.name;
        EXPECT_FALSE(enabled(GL_DEPTH_TEST)) << c.name;
        EXPECT_TRUE(enabled(GL_BLEND)) << c.name;
        EXPECT_EQ(blend_function(), (std::array<GLint, 2>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA})) << c.name;
        EXPECT_FALSE(enabled(GL_TEXTURE_2D)) << c.name;
        EXPECT_EQ(clear_colour(), (std::array<float, 4>{0, 0, 0, 1})) << c.name;
        for (GLenum face : {GL_FRONT, GL_BACK}) {
            EXPECT_EQ(material(face, GL_AMBIENT), (std::array<float, 4>{0, 0, 0, 1})) << c.name;
            EXPECT_EQ(material(face, GL_DIFFUSE), (std::array<float, 4>{0, 0, 0, 1})) << c.name;
            EXPECT_EQ(material(face, GL_SPECULAR), (std::array<float, 4>{0.9f, 0.9f, 0.9f, 1})) << c.name;
            EXPECT_EQ(material(face, GL_EMISSION), (std::array<float, 4>{0.95f, 0.65f, 0, 1})) << c.name;
        }
    }
}

float shininess(GLenum face)
{
    float s = -1;
    glGetMaterialfv(face, GL_SHININESS, &s);
    return s;
}

TEST_F(TunnelTest, TunnelALightsWithItsOwnColoursAndTheShininessInForce)
{
    glLightfv(GL_LIGHT0, GL_AMBIENT, components(light_ambient_black));
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, grey);
    glLightfv(GL_LIGHT0, GL_SPECULAR, grey);
    glMaterialf(GL_FRONT, GL_SHININESS, 7);
    recorder::start();
    scene_tunnel_a();
    const auto log = recorder::stop();

    EXPECT_EQ(light0(GL_AMBIENT), (std::array<float, 4>{0.3f, 0.3f, 0.3f, 1}));
    EXPECT_EQ(light0(GL_DIFFUSE), (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(light0(GL_SPECULAR), (std::array<float, 4>{1, 1, 1, 1}));
    // No shininess of its own: in the show that is GL's initial 0.
    EXPECT_EQ(recorder::count(log, "glMaterialf"), 0u);
    EXPECT_EQ(shininess(GL_FRONT), 7.0f);
}

TEST_F(TunnelTest, TunnelBInheritsLightColoursAndShininess)
{
    // What the sliding puzzle leaves.
    glLightfv(GL_LIGHT0, GL_AMBIENT, components(light_ambient_black));
    const std::array<float, 4> dimmed = {0.25f, 0.5f, 0.75f, 1};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, dimmed.data());
    glLightfv(GL_LIGHT0, GL_SPECULAR, dimmed.data());
    glMaterialf(GL_FRONT, GL_SHININESS, 20);
    recorder::start();
    scene_tunnel_b();
    const auto log = recorder::stop();

    EXPECT_EQ(light0(GL_AMBIENT), (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(light0(GL_DIFFUSE), dimmed);
    EXPECT_EQ(light0(GL_SPECULAR), dimmed);
    EXPECT_EQ(shininess(GL_FRONT), 20.0f);
    EXPECT_EQ(recorder::count(log, "glMaterialf"), 0u);
    EXPECT_EQ(recorder::count(log, "glLightfv"), 1u);   // the position only
}

}  // namespace
