/*
 * Runs the GL tests in one offscreen context, which a global gtest environment opens once per
 * program and sets to the start-up render state with stderr sent to /dev/null. GlTest pushes every
 * attribute before each test, resets the modelview matrix and the texture table, and pops it all
 * afterwards. SceneTest also puts a cached solid texture in each image slot. The free helpers read
 * GL state back through glGet queries.
 */
#include "support/gl_test.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/vardel.h"

namespace {

// One context for the whole program, with the render state of start-up.
// The images are not there, so the nineteen messages go to /dev/null here.
class OffscreenEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(offscreen::open(test_width, test_height)) << "no offscreen EGL context";
        // Flushing before descriptor 2 is swapped keeps text that is already buffered from being
        // lost into /dev/null.
        std::fflush(stderr);
        // The duplicate keeps the real stderr open so that it can be put back once start-up has
        // run.
        int saved = dup(2);
        int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, 2);
        close(null_fd);
        init_render_state();
        // This flush happens while 2 still points at /dev/null, so start-up's buffered messages
        // end up there and not on the restored stderr.
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
    }
    void TearDown() override { offscreen::close(); }
};

// Registered during static initialisation, before the tests run; gtest takes ownership and calls
// TearDown after the last test.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new OffscreenEnvironment);

}  // namespace

void GlTest::SetUp()
{
    // The pop in TearDown undoes every attribute a test changes. Matrices are not attributes, so
    // the modelview is reset by hand on both sides.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Every slot starts as failed, as if no image had loaded; slot 10 alone gets 0.
    for (TextureId& id : texture_table) {
        id = texture_failed;
    }
    texture_table[10] = 0;
}

std::uint32_t slot_texture(int slot)
{
    // The ids are cached for the whole program, which is valid because the single context outlives
    // every test. A zero entry means not yet made, since generated names are never 0. Slot 3, for
    // example, gets the colour (35, 220, 60, 255).
    static std::uint32_t ids[texture_slots] = {};
    if (ids[slot] == 0) {
        // One opaque colour a slot, each its own.
        ids[slot] = solid_texture(static_cast<std::uint8_t>(10 * slot + 5), static_cast<std::uint8_t>(250 - 10 * slot),
                                  static_cast<std::uint8_t>(slot % 2 ? 60 : 190), 255);
    }
    return ids[slot];
}

void SceneTest::SetUp()
{
    GlTest::SetUp();
    for (const TextureFile& image : texture_files) {
        texture_table[image.slot] = slot_texture(image.slot);
    }
}

std::vector<GlCall> SceneTest::record_scene(void (*scene)(), float t)
{
    // Set before recording so the scene reads t; only the calls made inside scene() are returned.
    scene_time = t;
    recorder::start();
    scene();
    return recorder::stop();
}

void GlTest::TearDown()
{
    // Stops any recording that a test failing partway left running.
    recorder::stop();
    glPopAttrib();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

std::array<float, 16> modelview_matrix()
{
    std::array<float, 16> m{};
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

std::array<float, 4> light0_position()
{
    std::array<float, 4> p{};
    glGetLightfv(GL_LIGHT0, GL_POSITION, p.data());
    return p;
}

std::array<float, 4> light0(GLenum colour)
{
    std::array<float, 4> c{};
    glGetLightfv(GL_LIGHT0, colour, c.data());
    return c;
}

std::array<float, 4> material(GLenum face, GLenum colour)
{
    std::array<float, 4> c{};
    glGetMaterialfv(face, colour, c.data());
    return c;
}

std::array<float, 4> current_normal()
{
    std::array<float, 4> n{};
    glGetFloatv(GL_CURRENT_NORMAL, n.data());
    return n;
}

std::array<float, 4> current_tex_coord()
{
    std::array<float, 4> t{};
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, t.data());
    return t;
}

std::array<float, 4> clear_colour()
{
    std::array<float, 4> c{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, c.data());
    return c;
}

std::array<GLint, 2> blend_function()
{
    std::array<GLint, 2> f{};
    glGetIntegerv(GL_BLEND_SRC, &f[0]);
    glGetIntegerv(GL_BLEND_DST, &f[1]);
    return f;
}

int modelview_depth()
{
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

bool enabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

std::array<std::uint8_t, 4> pixel(const std::vector<std::uint8_t>& rgba, int x, int y)
{
    // The buffer is row-major with four bytes a pixel and is not flipped here, so rgba must
    // already hold the top row first. Pixel (2, 1) reads bytes 1288 to 1291.
    const std::size_t i = (static_cast<std::size_t>(y) * test_width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

std::uint32_t solid_texture(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    GLuint id = 0;
    const std::uint8_t texel[4 * 4] = {r, g, b, a, r, g, b, a, r, g, b, a, r, g, b, a};
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // GL's default minifying filter uses mipmaps, so without this the single-level texture would
    // be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}
