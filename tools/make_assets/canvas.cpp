/*
 * Paints pictures in floating point. Shapes are drawn into masks as signed distances with a
 * one-pixel ramp and merged by keeping the larger coverage. Masks can be blurred with repeated box
 * filters, then laid over a canvas of premultiplied RGBA, either by "over" compositing or as added
 * light. write_png turns the canvas into straight-alpha 8-bit rows and writes them through libpng.
 */
#include "tools/make_assets/canvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace assets {

Colour rgb(float r, float g, float b, float a) { return Colour{r, g, b, a}; }

Colour mix(const Colour& a, const Colour& b, float t)
{
    // Per-channel linear blend, alpha included: t = 0 gives a, t = 1 gives b. t is not clamped, so
    // values outside [0, 1] extrapolate.
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

float smoothstep(float edge0, float edge1, float x)
{
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    // Halfway between the edges, t = 0.5 and the result is 0.25 × 2 = 0.5; the curve is flat at
    // both ends.
    return t * t * (3.0f - 2.0f * t);
}

float rng_unit(Rng& rng)
{
    std::uint32_t x = rng.state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    rng.state = x;
    // Keeps the top 24 bits, which a float holds exactly, so dividing by 2^24 gives steps of
    // 1/16777216 and never rounds up to 1.
    return static_cast<float>(x >> 8) / 16777216.0f;
}

Canvas make_canvas(int width, int height, const Colour& fill)
{
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.px.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < canvas.px.size(); i += 4) {
        // Stored premultiplied: a fill of rgb(1, 0.5, 0, 0.5) becomes 0.5, 0.25, 0, 0.5.
        canvas.px[i + 0] = fill.r * fill.a;
        canvas.px[i + 1] = fill.g * fill.a;
        canvas.px[i + 2] = fill.b * fill.a;
        canvas.px[i + 3] = fill.a;
    }
    return canvas;
}

Mask make_mask(int width, int height)
{
    Mask mask;
    mask.width = width;
    mask.height = height;
    // Every pixel starts uncovered, so shapes drawn later only raise coverage.
    mask.cover.assign(static_cast<std::size_t>(width) * height, 0.0f);
    return mask;
}

void blend_pixel(Canvas& canvas, int x, int y, const Colour& colour, float coverage)
{
    // Pixels off the canvas are ignored, so shapes may run past the edges.
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) {
        return;
    }
    // The colour is straight; multiplying by a here premultiplies it. Clamping keeps a strength
    // above 1 from overshooting.
    const float a = clamp01(colour.a * coverage);
    float* p = &canvas.px[(static_cast<std::size_t>(y) * canvas.width + x) * 4];
    p[0] = colour.r * a + p[0] * (1.0f - a);
    p[1] = colour.g * a + p[1] * (1.0f - a);
    p[2] = colour.b * a + p[2] * (1.0f - a);
    // Alpha composites the same way: a coverage of 0.25 over an opaque pixel gives 0.25 + 1 × 0.75
    // = 1.
    p[3] = a + p[3] * (1.0f - a);
}

void add_light(Canvas& canvas, int x, int y, const Colour& colour, float amount)
{
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) {
        return;
    }
    float* p = &canvas.px[(static_cast<std::size_t>(y) * canvas.width + x) * 4];
    // Light is scaled by the pixel's alpha so the result stays premultiplied and transparent
    // pixels gain none. Nothing is clamped here; values above 1 are clamped only when written.
    p[0] += colour.r * amount * p[3];
    p[1] += colour.g * amount * p[3];
    p[2] += colour.b * amount * p[3];
}

// Coverage from a signed distance (negative inside), one pixel of ramp.
static float coverage_of(float distance) { return clamp01(0.5f - distance); }

static void keep_larger(Mask& mask, int x, int y, float c)
{
    // Zero coverage is skipped. Taking the maximum means overlapping shapes never add up to more
    // than either one alone.
    if (c <= 0.0f || x < 0 || y < 0 || x >= mask.width || y >= mask.height) {
        return;
    }
    float& m = mask.cover[static_cast<std::size_t>(y) * mask.width + x];
    m = std::max(m, c);
}

// Calls shade(x, y, px, py) for every pixel of a box, clipped to the mask;
// px, py are the pixel's centre.
template <typename Shade>
static void for_box(Mask& mask, float x0, float y0, float x1, float y1, Shade shade)
{
    // The box is widened by a pixel on each side to take in the antialiasing ramp, then clipped to
    // the mask.
    const int left = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    const int top = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    const int right = std::min(mask.width - 1, static_cast<int>(std::ceil(x1)) + 1);
    const int bottom = std::min(mask.height - 1, static_cast<int>(std::ceil(y1)) + 1);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            keep_larger(mask, x, y, shade(x + 0.5f, y + 0.5f));
        }
    }
}

void mask_disc(Mask& mask, float cx, float cy, float radius)
{
    for_box(mask, cx - radius, cy - radius, cx + radius, cy + radius, [&](float px, float py) {
        // Signed distance from the circle's edge. With radius 10, a pixel centre 10 away gets
        // coverage 0.5, and one 10.5 away gets 0.
        return coverage_of(std::hypot(px - cx, py - cy) - radius);
    });
}

void mask_ring(Mask& mask, float cx, float cy, float radius, float thickness)
{
    const float outer = radius + thickness * 0.5f;
    for_box(mask, cx - outer, cy - outer, cx + outer, cy + outer, [&](float px, float py) {
        // Distance to the circle of the given radius, minus half the thickness: a band centred on
        // radius. With radius 10 and thickness 4, a pixel 11 away gives 1 − 2 = −1, fully covered.
        return coverage_of(std::fabs(std::hypot(px - cx, py - cy) - radius) - thickness * 0.5f);
    });
}

void mask_segment(Mask& mask, float x0, float y0, float x1, float y1, float thickness)
{
    const float h = thickness * 0.5f;
    const float dx = x1 - x0, dy = y1 - y0;
    const float length2 = dx * dx + dy * dy;
    for_box(mask, std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h,
            [&](float px, float py) {
                // The pixel is projected onto the segment and t is clamped to [0, 1], so the ends
                // are round caps. A zero-length segment becomes a disc of radius h at (x0, y0).
                float t = length2 > 0.0f ? ((px - x0) * dx + (py - y0) * dy) / length2 : 0.0f;
                t = clamp01(t);
                return coverage_of(std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)) - h);
            });
}

void mask_rect(Mask& mask, float x0, float y0, float x1, float y1)
{
    for_box(mask, x0, y0, x1, y1, [&](float px, float py) {
        // The largest of the four edge distances is negative inside the rectangle and grows
        // outside it.
        const float d = std::max(std::max(x0 - px, px - x1), std::max(y0 - py, py - y1));
        return coverage_of(d);
    });
}

void mask_rect_outline(Mask& mask, float x0, float y0, float x1, float y1, float thickness)
{
    // The round caps of the four segments overlap at the corners; the max merge keeps the corners
    // no brighter than the sides.
    mask_segment(mask, x0, y0, x1, y0, thickness);
    mask_segment(mask, x1, y0, x1, y1, thickness);
    mask_segment(mask, x1, y1, x0, y1, thickness);
    mask_segment(mask, x0, y1, x0, y0, thickness);
}

static void box_blur_line(const float* in, float* out, int count, int stride, int radius)
{
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    float sum = 0.0f;
    for (int i = -radius; i <= radius; ++i) {
        // The first window repeats the edge sample for positions before the start. With radius 1,
        // it sums in[0] twice plus in[1].
        sum += in[std::clamp(i, 0, count - 1) * stride];
    }
    for (int i = 0; i < count; ++i) {
        out[i * stride] = sum * scale;
        // Running sum: the sample entering the window is added and the one leaving it is
        // subtracted, with the edges clamped, so each output costs the same whatever the radius.
        sum += in[std::min(i + radius + 1, count - 1) * stride] - in[std::max(i - radius, 0) * stride];
    }
}

void blur_mask(Mask& mask, int radius)
{
    if (radius <= 0) {
        return;
    }
    // Each pass blurs rows into scratch and then columns back into cover, so cover holds the
    // result after every pass. Averages keep coverage within [0, 1].
    std::vector<float> scratch(mask.cover.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < mask.height; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * mask.width;
            box_blur_line(&mask.cover[row], &scratch[row], mask.width, 1, radius);
        }
        for (int x = 0; x < mask.width; ++x) {
            box_blur_line(&scratch[x], &mask.cover[x], mask.height, mask.width, radius);
        }
    }
}

// Only covered pixels are touched. blend_pixel drops any that fall outside a canvas of a different
// size.
void paint_mask(Canvas& canvas, const Mask& mask, const Colour& colour, float strength)
{
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            const float c = mask.cover[static_cast<std::size_t>(y) * mask.width + x];
            if (c > 0.0f) {
                blend_pixel(canvas, x, y, colour, c * strength);
            }
        }
    }
}

// Like paint_mask, but uses add_light, so the colour adds to what is there instead of covering it.
void glow_mask(Canvas& canvas, const Mask& mask, const Colour& colour, float strength)
{
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            const float c = mask.cover[static_cast<std::size_t>(y) * mask.width + x];
            if (c > 0.0f) {
                add_light(canvas, x, y, colour, c * strength);
            }
        }
    }
}

// Clamps, then rounds to nearest: 0.5 becomes 127.5, which rounds to 128.
static std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f)); }

bool write_png(const std::string& path, const Canvas& canvas, bool with_alpha, std::string& error)
{
    const int channels = with_alpha ? 4 : 3;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(canvas.width) * canvas.height * channels);
    for (std::size_t i = 0, n = static_cast<std::size_t>(canvas.width) * canvas.height; i < n; ++i) {
        const float* p = &canvas.px[i * 4];
        // Premultiplied to straight alpha; an opaque picture keeps its colour.
        const float a = with_alpha ? p[3] : 1.0f;
        // Premultiplied to straight: a stored 0.25 at alpha 0.5 is written as 0.5. A fully
        // transparent pixel is written black.
        const float inverse = a > 0.0f ? 1.0f / a : 0.0f;
        for (int c = 0; c < 3; ++c) {
            bytes[i * channels + c] = to_byte(p[c] * inverse);
        }
        if (with_alpha) {
            bytes[i * channels + 3] = to_byte(a);
        }
    }

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng jumps back here if a later call fails, and both the write structs and the file are
    // released.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        error = "libpng failed on " + path;
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width), static_cast<png_uint_32>(canvas.height), 8,
                 with_alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows go top row first, the canvas's own order.
    for (int y = 0; y < canvas.height; ++y) {
        png_write_row(png, &bytes[static_cast<std::size_t>(y) * canvas.width * channels]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered write errors show up only when the file is closed, so that result decides success.
    if (std::fclose(file) != 0) {
        error = "cannot finish " + path;
        return false;
    }
    return true;
}

}  // namespace assets
