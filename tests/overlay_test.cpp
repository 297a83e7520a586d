// The overlay quad every scene lays over its picture: the one sequence of
// calls it sends, the state it leaves behind, how much of the view it covers
// at the two depths in use, and which way up the image comes out.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <vector>

#include "geometry/geometry.h"
#include "hosts/headless/offscreen_host.h"
#include "platform/vardel.h"
#include "support/gl_test.h"
#include "support/overlay_calls.h"
#include "support/show_calls.h"

namespace {

const int slot = 6;

class Overlay : public GlTest {
protected:
    // Draws the overlay alone over a blue background, opaque, and returns
    // the frame.
    std::vector<std::uint8_t> draw_over_blue(float depth)
    {
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw_overlay(slot, depth);
        return offscreen::read_pixels();
    }
};

bool is_background(const std::array<std::uint8_t, 4>& p) { return p[0] == 0 && p[1] == 0 && p[2] == 255; }

TEST_F(Overlay, SendsOneFixedSequenceWhateverTheDepth)
{
    texture_table[slot] = solid_texture(255, 255, 255, 255);
    for (float depth : {-2.89f, -3.0f, -0.5f}) {
        recorder::start();
        draw_overlay(slot, depth);
        const Calls log = recorder::stop();
        EXPECT_EQ(described(log), described(overlay_calls(texture_table[slot], true, depth))) << "depth " << depth;
    }
    // The intro's variant before its clock moves: the same without the move.
    recorder::start();
    draw_overlay_untranslated(slot);
    const Calls log = recorder::stop();
    EXPECT_EQ(described(log), described(overlay_calls(texture_table[slot], false, 0.0f)));
}

TEST_F(Overlay, SendsOneFlatQuadFacingTheEyeWithEachCornerOfTheImage)
{
    // Where the corners lie and which way up the image is, the pixel tests
    // below show; here, that it is one flat quad with the whole image.
    const Calls quad = overlay_quad_calls(42);
    ASSERT_EQ(quad.size(), 12u);
    EXPECT_EQ(recorder::describe(quad[0]), "EnableTexture(42)");
    EXPECT_EQ(recorder::describe(quad[1]), "glBegin(GL_QUADS)");
    EXPECT_EQ(recorder::describe(quad[2]), "glNormal3f(0, 0, 1)");
    int corners_seen = 0;
    for (int corner = 0; corner < 4; ++corner) {
        const GlCall& tex = quad[3 + 2 * corner];
        const GlCall& vertex = quad[4 + 2 * corner];
        ASSERT_EQ(tex.name, "glTexCoord2f");
        ASSERT_EQ(vertex.name, "glVertex3f");
        EXPECT_EQ(vertex.args[2], 0.0) << "corner " << corner;
        EXPECT_TRUE((tex.args[0] == 0 || tex.args[0] == 1) && (tex.args[1] == 0 || tex.args[1] == 1));
        corners_seen |= 1 << static_cast<int>(tex.args[0] * 2 + tex.args[1]);
    }
    EXPECT_EQ(corners_seen, 0xF) << "every corner of the image once";
    EXPECT_EQ(recorder::describe(quad[11]), "glEnd()");
}

TEST_F(Overlay, LeavesTheMatrixAsItWasAndTexturingOff)
{
    texture_table[slot] = solid_texture(255, 255, 255, 255);
    // A scene's own transform on a pushed matrix, and a texture left on.
    glPushMatrix();
    glTranslatef(1.0f, 2.0f, -30.0f);
    glRotatef(37.0f, 0.3f, 1.0f, 0.2f);
    const std::array<float, 16> before = modelview_matrix();
    const int depth_before = modelview_depth();

    struct Case {
        const char* name;
        void (*draw)();
    };
    const Case cases[] = {
        {"-2.89", [] { draw_overlay(slot, -2.89f); }},
        {"-3", [] { draw_overlay(slot, -3.0f); }},
        {"0", [] { draw_overlay(slot, 0.0f); }},
        {"+5, behind the eye", [] { draw_overlay(slot, 5.0f); }},
        {"untranslated", [] { draw_overlay_untranslated(slot); }},
    };
    for (const Case& c : cases) {
        vardel::EnableTexture(texture_table[slot]);
        glNormal3f(1.0f, 0.0f, 0.0f);
        glTexCoord2f(0.5f, 0.25f);
        c.draw();
        EXPECT_EQ(modelview_matrix(), before) << c.name;
        EXPECT_EQ(modelview_depth(), depth_before) << c.name;
        EXPECT_FALSE(enabled(GL_TEXTURE_2D)) << c.name;
        // What the last corner left: the quad's normal and the upper left's
        // texture coordinate.
        EXPECT_EQ(current_normal()[0], 0.0f) << c.name;
        EXPECT_EQ(current_normal()[1], 0.0f) << c.name;
        EXPECT_EQ(current_normal()[2], 1.0f) << c.name;
        EXPECT_EQ(current_tex_coord()[0], 0.0f) << c.name;
        EXPECT_EQ(current_tex_coord()[1], 0.0f) << c.name;
    }
    glPopMatrix();
}

TEST_F(Overlay, JustCoversTheViewAtMinus289AndLeavesABorderAtMinus3)
{
    const std::vector<std::uint8_t> near = draw_over_blue(-2.89f);
    for (int x = 0; x < test_width; ++x) {
        EXPECT_FALSE(is_background(pixel(near, x, 0))) << "top edge, x " << x;
        EXPECT_FALSE(is_background(pixel(near, x, test_height - 1))) << "bottom edge, x " << x;
    }
    for (int y = 0; y < test_height; ++y) {
        EXPECT_FALSE(is_background(pixel(near, 0, y))) << "left edge, y " << y;
        EXPECT_FALSE(is_background(pixel(near, test_width - 1, y))) << "right edge, y " << y;
    }

    // At -3 the quad spans about 96.6 % of each side: a border of about 4
    // rows at the top and bottom and 5 columns at the left and right.
    const std::vector<std::uint8_t> far = draw_over_blue(-3.0f);
    for (int x = 0; x < test_width; ++x) {
        for (int y : {0, 3, test_height - 4, test_height - 1}) {
            EXPECT_TRUE(is_background(pixel(far, x, y))) << "x " << x << ", y " << y;
        }
    }
    for (int y = 0; y < test_height; ++y) {
        for (int x : {0, 4, test_width - 5, test_width - 1}) {
            EXPECT_TRUE(is_background(pixel(far, x, y))) << "x " << x << ", y " << y;
        }
    }
    const int mid_x = test_width / 2, mid_y = test_height / 2;
    EXPECT_FALSE(is_background(pixel(far, mid_x, 5)));
    EXPECT_FALSE(is_background(pixel(far, mid_x, test_height - 6)));
    EXPECT_FALSE(is_background(pixel(far, 6, mid_y)));
    EXPECT_FALSE(is_background(pixel(far, test_width - 7, mid_y)));
}

// A PNG of four colour quadrants, red upper left, green upper right, blue
// lower left, white lower right, as the art arrives.
std::vector<std::uint8_t> quadrant_png()
{
    const int size = 4;
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool top = y < size / 2, left = x < size / 2;
            const std::uint8_t r = (top && left) || (!top && !left) ? 255 : 0;
            const std::uint8_t g = (top && !left) || (!top && !left) ? 255 : 0;
            const std::uint8_t b = !top ? 255 : 0;
            rgba.insert(rgba.end(), {r, g, b, 255});
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = size;
    image.height = size;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t bytes = 0;
    png_image_write_to_memory(&image, nullptr, &bytes, 0, rgba.data(), 0, nullptr);
    std::vector<std::uint8_t> png(bytes);
    png_image_write_to_memory(&image, png.data(), &bytes, 0, rgba.data(), 0, nullptr);
    return png;
}

TEST_F(Overlay, ShowsTheImageUprightAndUnmirrored)
{
    const std::vector<std::uint8_t> png = quadrant_png();
    ASSERT_FALSE(png.empty());
    texture_table[slot] = vardel::LoadTextureFromMemory(png.data(), png.size());
    ASSERT_NE(texture_table[slot], texture_failed);

    const std::vector<std::uint8_t> frame = draw_over_blue(-2.89f);
    struct Corner {
        const char* name;
        int x, y;
        bool r, g, b;
    };
    const Corner corners[] = {
        {"upper left", 40, 30, true, false, false},
        {"upper right", test_width - 40, 30, false, true, false},
        {"lower left", 40, test_height - 30, false, false, true},
        {"lower right", test_width - 40, test_height - 30, true, true, true},
    };
    for (const Corner& c : corners) {
        const auto p = pixel(frame, c.x, c.y);
        EXPECT_EQ(p[0] > 100, c.r) << c.name;
        EXPECT_EQ(p[1] > 100, c.g) << c.name;
        EXPECT_EQ(p[2] > 100, c.b) << c.name;
    }
}

TEST_F(Overlay, StillDrawsTheQuadUntexturedForAnImageThatFailed)
{
    // The fixture's table is all ones. A texture left on from before must
    // not colour the quad.
    vardel::EnableTexture(solid_texture(255, 0, 0, 255));
    recorder::start();
    const std::vector<std::uint8_t> frame = draw_over_blue(-2.89f);
    const Calls log = recorder::stop();

    EXPECT_EQ(recorder::count(log, "glBegin"), 1u);
    EXPECT_EQ(recorder::count(log, "glVertex3f"), 4u);
    const auto centre = pixel(frame, test_width / 2, test_height / 2);
    EXPECT_GT(centre[0], 100);
    EXPECT_EQ(centre[0], centre[1]);   // the lit grey of the default material
    EXPECT_EQ(centre[1], centre[2]);
    EXPECT_FALSE(enabled(GL_TEXTURE_2D));
}

}  // namespace
