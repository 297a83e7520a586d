// The fixed-function layer against Mesa's own fixed-function pipeline on the
// same software renderer: every case is drawn on a compatibility-profile
// context with the system's GL and on an OpenGL ES 3.0 context through the
// layer, and the two pictures must agree within a measured bound.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

using egl_context::Api;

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

std::vector<std::uint8_t> draw_layer(int index)
{
    Context context(Api::es3);
    EXPECT_TRUE(context.current()) << "no OpenGL ES 3.0 context";
    if (!context.current()) {
        return {};
    }
    std::string error;
    EXPECT_TRUE(fixed_gl::start(fixed_gl::linked_gles3(), error)) << error;
    layer::cases[index].draw(width, height);
    EXPECT_EQ(layer::gl_error(), 0u) << "the layer reported a GL error";
    std::vector<std::uint8_t> pixels = layer::read_pixels(width, height);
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

class LayerMatchesFixedFunction : public ::testing::TestWithParam<int> {};

TEST_P(LayerMatchesFixedFunction, Case)
{
    const int index = GetParam();
    const std::vector<std::uint8_t> expected = draw_reference(index);
    const std::vector<std::uint8_t> actual = draw_layer(index);
    ASSERT_EQ(expected.size(), actual.size());
    ASSERT_FALSE(expected.empty());
    const fixed_gl_test::Difference d = fixed_gl_test::rgb_difference(expected, actual, 4);
    std::printf("%-32s RGB RMSE %.3f, largest difference %d, %.3f %% of pixels off by more than %d\n",
                reference::cases[index].name, d.rmse, d.largest, 100.0 * d.share_off, fixed_gl_test::off_by);
    EXPECT_LE(d.rmse, rmse_bound);
    EXPECT_LE(d.share_off, share_off_bound);
    const char* folder = std::getenv("FIXED_GL_PICTURES");
    if (folder != nullptr || d.rmse > rmse_bound || d.share_off > share_off_bound) {
        write_pair(std::string(folder != nullptr ? folder : ".") + "/" + reference::cases[index].name + ".png", expected,
                   actual);
    }
    // A blank picture would match a blank picture: each case draws something.
    EXPECT_GT(fixed_gl_test::distinct_colours(expected, 4), 2);
}

// State read back is the same bit for bit: the layer computes matrices and
// the light's position in the order GL implementations do, and raises the
// same errors.
class LayerStateMatchesFixedFunction : public ::testing::TestWithParam<int> {};

TEST_P(LayerStateMatchesFixedFunction, Query)
{
    const int index = GetParam();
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
        ASSERT_TRUE(fixed_gl::start(fixed_gl::linked_gles3(), error)) << error;
        actual = layer::queries[index].run();
        fixed_gl::stop();
    }
    EXPECT_EQ(expected, actual);
}

INSTANTIATE_TEST_SUITE_P(Queries, LayerStateMatchesFixedFunction, ::testing::Range(0, reference::query_count),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(reference::queries[info.param].name);
                         });

INSTANTIATE_TEST_SUITE_P(Cases, LayerMatchesFixedFunction, ::testing::Range(0, reference::case_count),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(reference::cases[info.param].name);
                         });

}  // namespace
