// The fixed-function layer against Mesa's own fixed-function pipeline on the
// same software renderer: every case is drawn on a compatibility-profile
// context with the system's GL and on an OpenGL ES 3.0 context through the
// layer, and the two pictures must agree within a measured bound. The layer
// draws each case twice: straight onto the pbuffer, as the native hosts do,
// and upside down into a framebuffer of its own, turned onto the pbuffer
// at the end, as in a browser (whose canvas is a framebuffer object).
#include <EGL/egl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "hosts/headless/egl_context.h"
#include "platform/fixed_gl/fixed_gl.h"
#include "tests/fixed_gl/cases.h"
#include "tests/fixed_gl/difference.h"

namespace {

const int width = 200;
const int height = 150;

// Bounds from measurement (see the figures each case prints).
const double rmse_bound = 1.0;
const double share_off_bound = 0.002;

// GL names the test reads the pbuffer with, outside both GL headers.
const unsigned gl_rgba = 0x1908;
const unsigned gl_unsigned_byte = 0x1401;
const unsigned gl_read_framebuffer = 0x8CA8;

using egl_context::Api;

// Where the layer draws: straight onto the pbuffer; upside down into a
// framebuffer of its own, turned by its matrix (as in Firefox, which has no
// clip control); or turned by clip control (as in Chromium).
enum class Surface { window, upside_down, upside_down_clip_control };

// A pbuffer context of either kind (the headless host's), current while the
// object lives.
class Context {
public:
    explicit Context(Api api) : current_(egl_context::open(api, width, height)) {}
    ~Context() { egl_context::close(); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    bool current() const { return current_; }

private:
    bool current_;
};

std::vector<std::uint8_t> draw_reference(int index)
{
    Context context(Api::compatibility);
    EXPECT_TRUE(context.current()) << "no compatibility-profile context";
    if (!context.current()) {
        return {};
    }
    reference::cases[index].draw(width, height);
    EXPECT_EQ(reference::gl_error(), 0u) << "the reference's GL reported an error";
    return reference::read_pixels(width, height);
}

fixed_gl::Gles3 layer_gles3(Surface surface)
{
    fixed_gl::Gles3 gl = fixed_gl::linked_gles3();
    if (surface == Surface::upside_down_clip_control) {
        gl.ClipControl = reinterpret_cast<void (*)(unsigned, unsigned)>(eglGetProcAddress("glClipControlEXT"));
        EXPECT_NE(gl.ClipControl, nullptr) << "Mesa's OpenGL ES has no EXT_clip_control";
    }
    return gl;
}

// Drawn upside down, the picture is read twice: through the layer, which
// turns the rows back, and from the pbuffer after present(), which must
// hold the very same picture.
std::vector<std::uint8_t> draw_layer(int index, Surface surface)
{
    Context context(Api::es3);
    EXPECT_TRUE(context.current()) << "no OpenGL ES 3.0 context";
    if (!context.current()) {
        return {};
    }
    std::string error;
    const fixed_gl::Gles3 gl = layer_gles3(surface);
    EXPECT_TRUE(fixed_gl::start(gl, error)) << error;
    if (surface != Surface::window) {
        EXPECT_TRUE(fixed_gl::draw_upside_down(width, height)) << "no framebuffer of the layer's own";
    }
    layer::cases[index].draw(width, height);
    EXPECT_EQ(layer::gl_error(), 0u) << "the layer reported a GL error";
    std::vector<std::uint8_t> pixels = layer::read_pixels(width, height);
    if (surface != Surface::window) {
        fixed_gl::present();
        std::vector<std::uint8_t> presented(pixels.size());
        gl.BindFramebuffer(gl_read_framebuffer, 0);
        gl.ReadPixels(0, 0, width, height, gl_rgba, gl_unsigned_byte, presented.data());
        // present() makes the frame opaque; the colours are what was drawn.
        for (std::size_t i = 3; i < pixels.size(); i += 4) {
            EXPECT_EQ(presented[i], 255) << "pixel " << i / 4 << " of the presented frame is not opaque";
            presented[i] = pixels[i];
        }
        EXPECT_TRUE(presented == pixels) << "the presented frame is not the frame read back through the layer";
        // For a target without alpha (a browser's opaque canvas) the copy
        // is all: the frame arrives as drawn, alpha too.
        fixed_gl::present(false);
        gl.BindFramebuffer(gl_read_framebuffer, 0);
        gl.ReadPixels(0, 0, width, height, gl_rgba, gl_unsigned_byte, presented.data());
        EXPECT_TRUE(presented == pixels) << "present(false) did not copy the frame as drawn";
    }
    fixed_gl::stop();
    return pixels;
}

// The reference on the left, the layer on the right, top row first: written
// for a failing case, and for every case when FIXED_GL_PICTURES names a
// folder.
void write_pair(const std::string& path, const std::vector<std::uint8_t>& left, const std::vector<std::uint8_t>& right)
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * 2 * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < 2 * width; ++x) {
            const std::vector<std::uint8_t>& side = x < width ? left : right;
            const std::uint8_t* from = &side[(static_cast<std::size_t>(height - 1 - y) * width + x % width) * 4];
            std::memcpy(&rgb[(static_cast<std::size_t>(y) * 2 * width + x) * 3], from, 3);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(2 * width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
        std::printf("wrote %s (reference | layer)\n", path.c_str());
    }
}

const char* surface_name(Surface surface)
{
    switch (surface) {
    case Surface::window:
        return "window";
    case Surface::upside_down:
        return "upside_down";
    default:
        return "upside_down_clip_control";
    }
}

class LayerMatchesFixedFunction : public ::testing::TestWithParam<std::tuple<int, Surface>> {};

TEST_P(LayerMatchesFixedFunction, Case)
{
    const int index = std::get<0>(GetParam());
    const Surface surface = std::get<1>(GetParam());
    if (surface == Surface::upside_down && std::string(reference::cases[index].name) == "edges_through_pixel_centres") {
        GTEST_SKIP() << "turned by the matrix alone, a pixel centre exactly on a horizontal edge goes to the other "
                        "side of it: only clip control turns Mesa's fill rule with the picture";
    }
    const std::vector<std::uint8_t> expected = draw_reference(index);
    const std::vector<std::uint8_t> actual = draw_layer(index, surface);
    ASSERT_EQ(expected.size(), actual.size());
    ASSERT_FALSE(expected.empty());
    const fixed_gl_test::Difference d = fixed_gl_test::rgb_difference(expected, actual, 4);
    const std::string name = std::string(reference::cases[index].name) + "_" + surface_name(surface);
    std::printf("%-44s RGB RMSE %.3f, largest difference %d, %.3f %% of pixels off by more than %d\n", name.c_str(),
                d.rmse, d.largest, 100.0 * d.share_off, fixed_gl_test::off_by);
    EXPECT_LE(d.rmse, rmse_bound);
    EXPECT_LE(d.share_off, share_off_bound);
    const char* folder = std::getenv("FIXED_GL_PICTURES");
    if (folder != nullptr || d.rmse > rmse_bound || d.share_off > share_off_bound) {
        write_pair(std::string(folder != nullptr ? folder : ".") + "/" + name + ".png", expected, actual);
    }
    // A blank picture would match a blank picture: each case draws something.
    EXPECT_GT(fixed_gl_test::distinct_colours(expected, 4), 2);
}

// State read back is the same bit for bit: the layer computes matrices and
// the light's position in the order GL implementations do, and raises the
// same errors.
class LayerStateMatchesFixedFunction : public ::testing::TestWithParam<std::tuple<int, Surface>> {};

TEST_P(LayerStateMatchesFixedFunction, Query)
{
    const int index = std::get<0>(GetParam());
    std::vector<float> expected, actual;
    {
        Context context(Api::compatibility);
        ASSERT_TRUE(context.current());
        expected = reference::queries[index].run();
    }
    {
        Context context(Api::es3);
        ASSERT_TRUE(context.current());
        std::string error;
        ASSERT_TRUE(fixed_gl::start(layer_gles3(std::get<1>(GetParam())), error)) << error;
        if (std::get<1>(GetParam()) != Surface::window) {
            ASSERT_TRUE(fixed_gl::draw_upside_down(width, height));
        }
        actual = layer::queries[index].run();
        fixed_gl::stop();
    }
    EXPECT_EQ(expected, actual);
}

const auto surfaces = ::testing::Values(Surface::window, Surface::upside_down, Surface::upside_down_clip_control);

INSTANTIATE_TEST_SUITE_P(Queries, LayerStateMatchesFixedFunction,
                         ::testing::Combine(::testing::Range(0, reference::query_count), surfaces),
                         [](const ::testing::TestParamInfo<std::tuple<int, Surface>>& info) {
                             return std::string(reference::queries[std::get<0>(info.param)].name) + "_" +
                                    surface_name(std::get<1>(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(Cases, LayerMatchesFixedFunction,
                         ::testing::Combine(::testing::Range(0, reference::case_count), surfaces),
                         [](const ::testing::TestParamInfo<std::tuple<int, Surface>>& info) {
                             return std::string(reference::cases[std::get<0>(info.param)].name) + "_" +
                                    surface_name(std::get<1>(info.param));
                         });

}  // namespace
