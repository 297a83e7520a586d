// A small painting kit for the show's images: a float canvas with
// premultiplied alpha, coverage masks that shapes and glyphs are drawn into,
// blurs for glows and shadows, and the PNG writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct Colour {
    float r, g, b, a;
};

Colour rgb(float r, float g, float b, float a = 1.0f);
Colour mix(const Colour& a, const Colour& b, float t);

// Premultiplied RGBA, top row first (the row PNG stores first, which the
// show lays at texture t = 0).
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<float> px;   // 4 floats a pixel
};

// Coverage in [0, 1], one float a pixel.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<float> cover;
};

Canvas make_canvas(int width, int height, const Colour& fill);
Mask make_mask(int width, int height);

// Lays a colour over a pixel with the given coverage ("over" compositing).
void blend_pixel(Canvas& canvas, int x, int y, const Colour& colour, float coverage);
// Adds light: colour × amount onto the pixel's colour, keeping its alpha.
void add_light(Canvas& canvas, int x, int y, const Colour& colour, float amount);

// Shapes drawn into a mask, antialiased over one pixel, kept as the larger
// coverage where they overlap (so a stroke made of many pieces stays even).
void mask_disc(Mask& mask, float cx, float cy, float radius);
void mask_ring(Mask& mask, float cx, float cy, float radius, float thickness);
void mask_segment(Mask& mask, float x0, float y0, float x1, float y1, float thickness);
void mask_rect(Mask& mask, float x0, float y0, float x1, float y1);
void mask_rect_outline(Mask& mask, float x0, float y0, float x1, float y1, float thickness);

// Three box blurs, close to a Gaussian of the given radius.
void blur_mask(Mask& mask, int radius);

// The mask laid over the canvas in one colour, scaled by `strength`.
void paint_mask(Canvas& canvas, const Mask& mask, const Colour& colour, float strength = 1.0f);
// The mask added as light (for glows on dark ground).
void glow_mask(Canvas& canvas, const Mask& mask, const Colour& colour, float strength = 1.0f);

// Every pixel set to shade(x, y) (straight colour, pixel centres).
template <typename Shade>
void shade_canvas(Canvas& canvas, Shade shade)
{
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const Colour c = shade(x + 0.5f, y + 0.5f);
            float* p = &canvas.px[(static_cast<std::size_t>(y) * canvas.width + x) * 4];
            p[0] = c.r * c.a;
            p[1] = c.g * c.a;
            p[2] = c.b * c.a;
            p[3] = c.a;
        }
    }
}

// The mask laid over the canvas with a colour that varies over the picture.
template <typename Shade>
void paint_mask_shaded(Canvas& canvas, const Mask& mask, Shade shade, float strength = 1.0f)
{
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            const float c = mask.cover[static_cast<std::size_t>(y) * mask.width + x];
            if (c > 0.0f) {
                blend_pixel(canvas, x, y, shade(x + 0.5f, y + 0.5f), c * strength);
            }
        }
    }
}

// Small deterministic generator (xorshift32): the same pictures every run.
struct Rng {
    std::uint32_t state;
};
float rng_unit(Rng& rng);   // [0, 1)

float smoothstep(float edge0, float edge1, float x);
float clamp01(float x);

// Writes 8-bit RGB (alpha dropped: the image is opaque) or RGBA. No time or
// text chunks, fixed compression: the same bytes on every run.
bool write_png(const std::string& path, const Canvas& canvas, bool with_alpha, std::string& error);

}  // namespace assets
