// Test fixtures on the offscreen host: one real GL context for the whole
// test program, and helpers that ask GL what state the show left.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "hosts/headless/offscreen_host.h"
#include "runtime/demo_state.h"
#include "support/gl_recorder.h"

// The context every GL test draws into, 4:3 like the projection.
constexpr int test_width = 320;
constexpr int test_height = 240;

class GlTest : public ::testing::Test {
protected:
    // Puts GL back to the state start-up leaves (render state set, no
    // texture loaded, buffers cleared) so each test starts from the same place.
    void SetUp() override;
    // Pops the state pushed in SetUp and stops any recording.
    void TearDown() override;
};

// For the scenes and the primitives that bind the show's pictures: every
// slot but 10 holds a texture of its own, made once, so the id a recorded
// EnableTexture names tells which picture was bound.
class SceneTest : public GlTest {
protected:
    void SetUp() override;
    // The calls of one frame of a scene at show time t.
    static std::vector<GlCall> record_scene(void (*scene)(), float t);
};
// The texture SceneTest puts in a slot.
std::uint32_t slot_texture(int slot);

std::array<float, 16> modelview_matrix();
std::array<float, 4> light0_position();        // in eye space, as GL stores it
std::array<float, 4> light0(GLenum colour);     // GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR
std::array<float, 4> material(GLenum face, GLenum colour);
std::array<float, 4> current_normal();           // x, y, z (w unused)
std::array<float, 4> current_tex_coord();
std::array<float, 4> clear_colour();
std::array<GLint, 2> blend_function();           // source, destination
int modelview_depth();
bool enabled(GLenum capability);

// An RGBA pixel of the last frame, (0, 0) at the upper left.
std::array<std::uint8_t, 4> pixel(const std::vector<std::uint8_t>& rgba, int x, int y);

// Loads a small texture of one colour for tests that need a real id.
std::uint32_t solid_texture(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
