// The cube lattice: the call sequence of a frame, the camera and spacing
// at the edges of their windows, and the order and images of the cubes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/demo_state.h"
#include "scenes/scenes.h"
#include "support/gl_test.h"
#include "support/show_calls.h"

namespace {

// The arguments of a cube's glTranslatef and the texture name it binds. The texture is -1 until it
// is read.
struct LatticeCube {
    std::vector<double> translation;
    double texture;
};

struct Frame {
    std::vector<GlCall> calls;
    // Everything after glLoadIdentity up to the first cube's glPushMatrix.
    std::vector<std::string> camera;   // between the identity and the first cube
    std::vector<LatticeCube> cubes;
};

// Each cube is push, translate, bind, batch, release, pop.
Frame read_frame(std::vector<GlCall> calls)
{
    Frame frame{std::move(calls), {}, {}};
    std::size_t i = 0;
    // The frame's opening pushes a matrix for the light before the identity. Skipping to
    // glLoadIdentity first keeps that push from being read as a cube.
    while (i < frame.calls.size() && frame.calls[i].name != "glLoadIdentity") {
        ++i;
    }
    for (++i; i < frame.calls.size() && frame.calls[i].name != "glPushMatrix"; ++i) {
        frame.camera.push_back(recorder::describe(frame.calls[i]));
    }
    // A cube begins where glPushMatrix is followed by glTranslatef. The overlay's push is followed
    // by glLoadIdentity, so the loop stops there.
    while (i + 1 < frame.calls.size() && frame.calls[i].name == "glPushMatrix" &&
           frame.calls[i + 1].name == "glTranslatef") {
        LatticeCube cube{frame.calls[i + 1].args, -1.0};
        EXPECT_EQ(frame.calls[i + 2].name, "EnableTexture");
        cube.texture = frame.calls[i + 2].args[0];
        // The cursor moves past the push, the translate and the bind onto glBegin. It then scans
        // to glEnd, which is followed by DisableTexture and glPopMatrix.
        i += 3;
        EXPECT_EQ(frame.calls[i].name, "glBegin");
        while (i < frame.calls.size() && frame.calls[i].name != "glEnd") {
            ++i;
        }
        EXPECT_EQ(frame.calls[i + 1].name, "DisableTexture");
        EXPECT_EQ(frame.calls[i + 2].name, "glPopMatrix");
        i += 3;
        frame.cubes.push_back(cube);
    }
    return frame;
}

// The chequer's two pictures and the overlay, as SceneTest binds them.
std::uint32_t even_texture() { return slot_texture(slot_sticks8); }
std::uint32_t odd_texture() { return slot_texture(slot_sticks7); }
std::uint32_t overlay_texture() { return slot_texture(slot_cubes); }

class CubeLattice : public SceneTest {
protected:
    static Frame frame_at(float t) { return read_frame(record_scene(scene_cube_lattice, t)); }
};

TEST_F(CubeLattice, DrawsTheFrameInOrder)
{
    // At 100000 the camera includes a rotation.
    const Frame f = frame_at(100000.0f);
    const std::vector<std::string> opening = {
        call("glClearColor", {1, 1, 1, 1}),
        call("glPushMatrix"),
        call("glLightfv", {GL_LIGHT0, GL_AMBIENT, 0, 0, 0, 1}),
        call("glTranslatef", {0, 0, 2}),
        call("glLightfv", {GL_LIGHT0, GL_POSITION, 0, 0, 0, 1}),
        call("glPopMatrix"),
        call("glMaterialfv", {GL_FRONT, GL_AMBIENT, 1, 1, 1, 1}),
        call("glMaterialfv", {GL_FRONT, GL_DIFFUSE, 1, 1, 1, 1}),
        call("glMaterialfv", {GL_FRONT, GL_SPECULAR, 0, 0, 0, 1}),
        call("glMaterialfv", {GL_FRONT, GL_EMISSION, 0, 0, 0, 1}),
        call("glMaterialf", {GL_FRONT, GL_SHININESS, 20}),
        call("glDisable", {GL_BLEND}),
        call("glEnable", {GL_DEPTH_TEST}),
        call("glLoadIdentity"),
    };
    const auto all = described(f.calls);
    ASSERT_GT(all.size(), opening.size());
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + opening.size()), opening);

    ASSERT_EQ(f.cubes.size(), 512u);
    // Identity, camera, 512 cubes of 61 calls each, then the overlay.
    const std::size_t after_lattice = opening.size() + f.camera.size() + 512 * 61;
    const std::vector<std::string> closing = {
        call("glDisable", {GL_DEPTH_TEST}),
        call("glBlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}),
        call("glEnable", {GL_BLEND}),
        call("glPushMatrix"),
        call("glLoadIdentity"),
        call("glTranslatef", {0, 0, -2.89f}),
        call("EnableTexture", {double(overlay_texture())}),
        call("glBegin", {GL_QUADS}),
    };
    ASSERT_GT(all.size(), after_lattice + closing.size());
    EXPECT_EQ(std::vector<std::string>(all.begin() + after_lattice, all.begin() + after_lattice + closing.size()),
              closing);
    const std::vector<std::string> end = {call("glEnd"), call("glPopMatrix"), call("DisableTexture"),
                                          call("glDisable", {GL_BLEND}), call("glEnable", {GL_DEPTH_TEST})};
    EXPECT_EQ(std::vector<std::string>(all.end() - end.size(), all.end()), end);
}

TEST_F(CubeLattice, CameraAndSpacingFollowTheirWindows)
{
    // The 0.8f of the axis, widened to double, prints as 0.800000012.
    const std::string axis = ", 0.5, 0.800000012, 1)";
    struct Case {
        float t;
        std::vector<std::string> camera;
        float spacing;
    };
    // Each case lies on or just past the edge of a window. The spacing falls 1/1500 per ms from
    // 7.5 at 84500: 84501 gives 7.49933 and 88000 gives 5.16667. The camera's z moves 50 units in
    // 4000 ms, from -64 at 88000 to -14 at 92000, so 88000.5 gives -63.99375. The rotation grows
    // 0.02 degrees per ms, from 160 at 100000 to 400 at 112000. After that, z rises 0.005 per ms,
    // reaching about 1 at 115000.
    const Case cases[] = {
        {84501.0f, {call("glTranslatef", {-11.2f, -11, -64})}, 7.4993334f},
        {88000.0f, {call("glTranslatef", {-11.2f, -11, -64})}, 5.1666665f},
        {88000.5f, {call("glTranslatef", {-11.2f, -11, -63.99375f})}, 2.5f},
        {92000.0f, {call("glTranslatef", {-11.2f, -11, -13.999999f})}, 2.5f},
        {100000.0f, {"glRotatef(160" + axis, call("glTranslatef", {-11.2f, -11, -14})}, 2.5f},
        {112000.0f, {"glRotatef(400" + axis, call("glTranslatef", {-11.2f, -11, -14})}, 2.5f},
        {112000.5f, {"glRotatef(400" + axis, call("glTranslatef", {-11.2f, -11, -13.9975f})}, 2.5f},
        // The scene's last possible moment: the 2.5 rule has ended.
        {115000.0f, {"glRotatef(400" + axis, call("glTranslatef", {-11.2f, -11, 0.99999964f})}, 2.523f},
    };
    for (const Case& c : cases) {
        const Frame f = frame_at(c.t);
        EXPECT_EQ(f.camera, c.camera) << "at " << c.t;
        ASSERT_EQ(f.cubes.size(), 512u);
        // Cube 1 is the x neighbour of the corner cube, so its translation is exactly the spacing.
        EXPECT_EQ(f.cubes[1].translation, (std::vector<double>{c.spacing, 0, 0})) << "at " << c.t;
    }
}

TEST_F(CubeLattice, CubesRunAlongXThenYThenZAsAChequerboard)
{
    // At 95000 the spacing holds at 2.5.
    const Frame f = frame_at(95000.0f);
    ASSERT_EQ(f.cubes.size(), 512u);
    // The corner first with the primary image, its x neighbour next with
    // the other, and (7, 7, 7) last, with the odd sum 21.
    EXPECT_EQ(f.cubes[0].translation, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(f.cubes[0].texture, double(even_texture()));
    EXPECT_EQ(f.cubes[1].translation, (std::vector<double>{2.5, 0, 0}));
    EXPECT_EQ(f.cubes[1].texture, double(odd_texture()));
    EXPECT_EQ(f.cubes[511].translation, (std::vector<double>{17.5, 17.5, 17.5}));
    EXPECT_EQ(f.cubes[511].texture, double(odd_texture()));
    for (std::size_t n = 0; n < f.cubes.size(); ++n) {
        // The index n splits into z = n / 64, y = n / 8 % 8 and x = n % 8. For example, n = 73
        // gives (1, 1, 1) at 2.5 on each axis; its sum is 3, so it takes the odd image.
        const int i = static_cast<int>(n / 64), j = static_cast<int>(n / 8 % 8), k = static_cast<int>(n % 8);
        EXPECT_EQ(f.cubes[n].translation, (std::vector<double>{2.5 * k, 2.5 * j, 2.5 * i})) << n;
        EXPECT_EQ(f.cubes[n].texture, double((i + j + k) % 2 ? odd_texture() : even_texture())) << n;
    }
}

// Every cube's push and pop balance, as do the overlay's. The model-view left after a frame must
// therefore equal the camera alone, at stack depth 1.
TEST_F(CubeLattice, LeavesTheCameraOnTheMatrix)
{
    struct Case {
        float t;
        void (*camera)();
    };
    const Case cases[] = {
        {86000.0f, [] { glTranslatef(-11.2f, -11.0f, -64.0f); }},
        {100000.0f,
         [] {
             glRotatef(160.0f, 0.5f, 0.8f, 1.0f);
             glTranslatef(-11.2f, -11.0f, -14.0f);
         }},
        {114000.0f,
         [] {
             glRotatef(400.0f, 0.5f, 0.8f, 1.0f);
             glTranslatef(-11.2f, -11.0f, -4.0f);
         }},
    };
    for (const Case& c : cases) {
        // This sets the time directly and calls the scene without the recorder, so real GL state
        // is inspected.
        scene_time = c.t;
        scene_cube_lattice();
        const auto after_frame = modelview_matrix();
        EXPECT_EQ(modelview_depth(), 1) << c.t;
        // Resetting to identity before and after each case lets the camera be rebuilt alone. It
        // also leaves the matrix clean for later cases.
        glLoadIdentity();
        c.camera();
        EXPECT_EQ(after_frame, modelview_matrix()) << "at " << c.t;
        glLoadIdentity();
    }
}

}  // namespace
