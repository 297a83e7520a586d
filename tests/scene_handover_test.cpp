// What holds across all eight scenes: the drawing rules every display
// routine keeps, and the GL state each scene inherits from the ones before
// it when the show runs them in timeline order.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/headless/offscreen_host.h"
#include "runtime/demo_state.h"
#include "scenes/scenes.h"
#include "support/gl_test.h"
#include "support/show_calls.h"

namespace {

// The per-frame values the frame driver owns, put back after each test so
// the order of the tests does not matter.
struct DriverValues {
    float start = start_ticks;
    float time = scene_time;
    float a_spin = tunnel_a_spin;
    double a_sweep = tunnel_a_sweep;
    float phase = puzzle_phase;
    float step = puzzle_step;
    float b_spin = tunnel_b_spin;
    double b_sweep = tunnel_b_sweep;

    void restore() const
    {
        start_ticks = start;
        scene_time = time;
        tunnel_a_spin = a_spin;
        tunnel_a_sweep = a_sweep;
        puzzle_phase = phase;
        puzzle_step = step;
        tunnel_b_spin = b_spin;
        tunnel_b_sweep = b_sweep;
    }
};

class SceneHandover : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        saved = DriverValues{};
    }
    void TearDown() override
    {
        offscreen::on_swap(nullptr);
        glutIdleFunc(nullptr);
        glutDisplayFunc(scene_intro);
        saved.restore();
        GlTest::TearDown();
    }

    DriverValues saved;
};

// ---- the drawing rules of every display routine ----

struct SceneFrame {
    const char* name;
    void (*scene)();
    float t;
    float phase;       // puzzle_phase for the frame (only the puzzle reads it)
    int clear_calls;   // the clear colour for the next frame; the puzzle sets none
};

const SceneFrame scene_frames[] = {
    {"intro before the clock moves", scene_intro, 0.0f, 28.0f, 0},
    {"intro fading in", scene_intro, 3000.0f, 28.0f, 1},
    {"intro flying at the viewer", scene_intro, 12000.0f, 28.0f, 1},
    {"tunnel A", scene_tunnel_a, 30000.0f, 28.0f, 1},
    {"spinning cube, first frame", scene_spinning_cube, 52001.0f, 28.0f, 1},
    {"spinning cube, approaching", scene_spinning_cube, 82000.0f, 28.0f, 1},
    {"cube lattice, far", scene_cube_lattice, 86000.0f, 28.0f, 1},
    {"cube lattice, entering", scene_cube_lattice, 113000.0f, 28.0f, 1},
    {"puzzle, one tile sliding", scene_puzzle, 120000.0f, 15.0f, 0},
    {"puzzle, phase dipped below 0", scene_puzzle, 125000.0f, -0.0202f, 0},
    {"tunnel B", scene_tunnel_b, 150000.0f, 28.0f, 1},
    {"blobs", scene_blobs, 180000.0f, 28.0f, 1},
    {"outro holding", scene_outro, 206000.0f, 28.0f, 1},
    {"outro, last frame drawn", scene_outro, 225000.0f, 28.0f, 1},
};

bool is_texture_switch(const GlCall& c)
{
    return (c.name == "glEnable" || c.name == "glDisable") && c.args.size() == 1 && c.args[0] == GL_TEXTURE_2D;
}

// Walks one frame's calls and reports the first rule it breaks: batches
// closed and holding only vertex data; texture enables and disables in
// strict pairs outside the batches; pushes and pops balanced and never
// below the entry level; texturing switched only by the texture library;
// no matrix-mode change, clear or flush of its own (the frame driver does
// those); no face culling; lighting never switched off.
std::string first_broken_rule(const std::vector<GlCall>& log)
{
    bool in_batch = false;
    bool texture_on = false;
    int depth = 0;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const GlCall& c = log[i];
        const std::string at = " at call " + std::to_string(i) + ", " + recorder::describe(c);
        if (in_batch) {
            if (c.name == "glEnd") {
                in_batch = false;
            } else if (c.name != "glVertex3f" && c.name != "glVertex3fv" && c.name != "glNormal3f" &&
                       c.name != "glNormal3fv" && c.name != "glTexCoord2f") {
                return "inside glBegin/glEnd" + at;
            }
            continue;
        }
        if (c.name == "glBegin") {
            in_batch = true;
        } else if (c.name == "glEnd") {
            return "glEnd without glBegin" + at;
        } else if (c.name == "EnableTexture") {
            if (texture_on) {
                return "second enable before a disable" + at;
            }
            texture_on = true;
        } else if (c.name == "DisableTexture") {
            if (!texture_on) {
                return "disable without an enable" + at;
            }
            texture_on = false;
        } else if (c.name == "glPushMatrix") {
            ++depth;
        } else if (c.name == "glPopMatrix") {
            if (--depth < 0) {
                return "pop below the entry level" + at;
            }
        } else if (is_texture_switch(c)) {
            return "texturing switched outside the texture library" + at;
        } else if (c.name == "glMatrixMode" || c.name == "glClear" || c.name == "glFlush") {
            return "a call the frame driver owns" + at;
        } else if ((c.name == "glEnable" || c.name == "glDisable") && c.args[0] == GL_CULL_FACE) {
            return "face culling switched" + at;
        } else if (c.name == "glDisable" && (c.args[0] == GL_LIGHTING || c.args[0] == GL_LIGHT0)) {
            return "lighting switched off" + at;
        }
    }
    if (in_batch) {
        return "batch left open";
    }
    if (texture_on) {
        return "texture left enabled";
    }
    if (depth != 0) {
        return std::to_string(depth) + " pushes left unpopped";
    }
    return "";
}

long calls_at_swap = -1;

TEST_F(SceneHandover, EveryFrameKeepsTheDrawingRulesAndEndsWithOneSwap)
{
    for (const SceneFrame& f : scene_frames) {
        glLoadIdentity();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene_time = f.t;
        puzzle_phase = f.phase;
        const int entry_depth = modelview_depth();
        const long swaps = offscreen::swap_count();
        calls_at_swap = -1;
        offscreen::on_swap([] { calls_at_swap = static_cast<long>(recorder::calls().size()); });

        recorder::start();
        f.scene();
        const std::vector<GlCall> log = recorder::stop();

        EXPECT_EQ(first_broken_rule(log), "") << f.name;
        EXPECT_EQ(offscreen::swap_count(), swaps + 1) << f.name;
        EXPECT_EQ(calls_at_swap, static_cast<long>(log.size())) << f.name << ": nothing may follow the swap";
        EXPECT_EQ(recorder::count(log, "glClearColor"), static_cast<std::size_t>(f.clear_calls)) << f.name;
        EXPECT_EQ(modelview_depth(), entry_depth) << f.name;
        EXPECT_FALSE(enabled(GL_TEXTURE_2D)) << f.name;
        // Everything the show draws is lit.
        EXPECT_TRUE(enabled(GL_LIGHTING)) << f.name;
        EXPECT_TRUE(enabled(GL_LIGHT0)) << f.name;
        EXPECT_FALSE(enabled(GL_CULL_FACE)) << f.name;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << f.name;
    }
}

// ---- what each scene inherits when the show runs in order ----

float front_shininess()
{
    float s = -1.0f;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &s);
    return s;
}

// One check of the state a scene finds on entry, after the frame driver's
// clear and identity and before its own display routine runs.
struct Entry {
    std::uint32_t ms;
    void (*scene)();
    void (*expect_inherited)(const std::string& where);
};

const std::array<float, 4> white = {1, 1, 1, 1};
const std::array<float, 4> black = {0, 0, 0, 1};

// Start-up's light 0 and OpenGL's default material: no scene before the
// intro has set either.
void intro_finds(const std::string& where)
{
    EXPECT_EQ(light0(GL_AMBIENT), (std::array<float, 4>{0.3f, 0.3f, 0.3f, 1})) << where;
    EXPECT_EQ(light0(GL_DIFFUSE), white) << where;
    EXPECT_EQ(light0(GL_SPECULAR), white) << where;
    EXPECT_EQ(light0_position(), (std::array<float, 4>{0, 0, 0, 1})) << where;
    EXPECT_EQ(material(GL_FRONT, GL_AMBIENT), (std::array<float, 4>{0.2f, 0.2f, 0.2f, 1})) << where;
    EXPECT_EQ(material(GL_FRONT, GL_DIFFUSE), (std::array<float, 4>{0.8f, 0.8f, 0.8f, 1})) << where;
    EXPECT_EQ(front_shininess(), 0.0f) << where;
}

// No scene before tunnel A sets a shininess: OpenGL's initial 0 lights it.
void tunnel_a_finds(const std::string& where) { EXPECT_EQ(front_shininess(), 0.0f) << where; }

// The cube scenes set only light 0's ambient colour and position; the white
// diffuse and specular are the ones tunnel A (and start-up) left.
void cube_scene_finds(const std::string& where)
{
    EXPECT_EQ(light0(GL_DIFFUSE), white) << where;
    EXPECT_EQ(light0(GL_SPECULAR), white) << where;
}

// The puzzle sets no clear colour: it lives on the lattice's opaque white.
void puzzle_finds(const std::string& where) { EXPECT_EQ(clear_colour(), white) << where; }

// Tunnel B sets no light colour and no shininess: those of the cube and
// puzzle scenes apply.
void tunnel_b_finds(const std::string& where)
{
    EXPECT_EQ(light0(GL_AMBIENT), black) << where;
    EXPECT_EQ(light0(GL_DIFFUSE), white) << where;
    EXPECT_EQ(light0(GL_SPECULAR), white) << where;
    EXPECT_EQ(front_shininess(), 20.0f) << where;
}

// The blobs switch neither the depth test nor blending.
void blobs_find(const std::string& where)
{
    EXPECT_FALSE(enabled(GL_DEPTH_TEST)) << where;
    EXPECT_TRUE(enabled(GL_BLEND)) << where;
}

// The credits are lit with the blobs' amber material, by a light 70 units
// in front of the eye, behind the card.
void outro_finds(const std::string& where)
{
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        EXPECT_EQ(material(face, GL_AMBIENT), (std::array<float, 4>{0.9f, 0.6f, 0, 0.7f})) << where;
        EXPECT_EQ(material(face, GL_DIFFUSE), (std::array<float, 4>{0.9f, 0.6f, 0, 0.7f})) << where;
        EXPECT_EQ(material(face, GL_SHININESS)[0], 50.0f) << where;
    }
    EXPECT_EQ(light0_position(), (std::array<float, 4>{0, 0, -70, 1})) << where;
}

TEST_F(SceneHandover, EachSceneInheritsWhatTheScenesBeforeItLeft)
{
    // As start-up leaves it: the intro registered, the clock at zero.
    start_ticks = 0.0f;
    glutDisplayFunc(scene_intro);
    glutIdleFunc(frame_tick);
    // Two frames of each scene, in timeline order, the first just inside
    // its window: what a scene finds must not depend on how long the one
    // before it ran.
    const Entry entries[] = {
        {1, scene_intro, intro_finds},
        {6000, scene_intro, intro_finds},
        {13001, scene_tunnel_a, tunnel_a_finds},
        {40000, scene_tunnel_a, tunnel_a_finds},
        {52001, scene_spinning_cube, cube_scene_finds},
        {70000, scene_spinning_cube, cube_scene_finds},
        {84501, scene_cube_lattice, cube_scene_finds},
        {100000, scene_cube_lattice, cube_scene_finds},
        {115001, scene_puzzle, puzzle_finds},
        {130000, scene_puzzle, puzzle_finds},
        {136001, scene_tunnel_b, tunnel_b_finds},
        {160000, scene_tunnel_b, tunnel_b_finds},
        {168601, scene_blobs, blobs_find},
        {190000, scene_blobs, blobs_find},
        {205001, scene_outro, outro_finds},
        {220000, scene_outro, outro_finds},
    };
    for (const Entry& e : entries) {
        const std::string where = "on entry at " + std::to_string(e.ms) + " ms";
        offscreen::set_ticks(e.ms);
        frame_tick();
        ASSERT_EQ(offscreen::display_routine(), e.scene) << where;
        EXPECT_TRUE(enabled(GL_LIGHTING)) << where;
        EXPECT_TRUE(enabled(GL_LIGHT0)) << where;
        e.expect_inherited(where);
        e.scene();
    }
}

}  // namespace
