/*
 * Draws the icon twice from one set of constants in a 256-unit square: as a raster canvas of any
 * pixel size, and as SVG text. The picture is a rounded square with a radial ground and a Gaussian
 * glow around an off-centre light, rings receding towards that light, and a bright disc on it.
 * ring(i) supplies each ring's geometry to both renderers.
 */
#include "tools/make_assets/icon.h"

#include <cmath>
#include <cstdio>

namespace assets {

// The picture is laid out on a 256-unit square; every size scales it.
static const float icon_units = 256.0f;
// All lengths here are in the 256-unit square; draw_icon scales them to pixels.
static const float box_inset = 8.0f, box_radius = 44.0f;   // the rounded square
static const float light_x = 136.0f, light_y = 118.0f;     // where the tunnel leads
static const float light_radius = 7.0f;
static const int ring_count = 5;
static const float ring_radius = 98.0f, ring_thickness = 9.0f;
static const float ring_shrink = 0.64f;                    // each ring's size against the one before
static const float ring_fade = 0.12f;                      // each deeper ring a little dimmer
static const float smallest_ring = 3.0f;                   // pixels; smaller rings blur into the light

static const Colour ground_near = rgb(0.17f, 0.095f, 0.045f);
static const Colour ground_far = rgb(0.035f, 0.02f, 0.012f);
static const float ground_reach = 150.0f;                  // units from the light to the dark edge
static const Colour glow = rgb(1.0f, 0.55f, 0.15f);
static const float glow_reach = 34.0f;
static const Colour ring_colour = rgb(1.0f, 0.64f, 0.24f);
static const Colour light_colour = rgb(1.0f, 0.95f, 0.82f);

struct Ring {
    float x, y, radius, thickness, strength;
};

// Rings recede towards the light: each smaller, thinner, nearer to it.
static Ring ring(int i)
{
    // k = 0.64^i. Ring 0 is centred on the square (128, 128) with radius 98 at full strength. Ring
    // 1 has k = 0.64, centre about (130.88, 124.4), radius 62.72, thickness 5.76 and strength
    // 0.88.
    const float k = std::pow(ring_shrink, static_cast<float>(i));
    const float centre = icon_units * 0.5f;
    return Ring{light_x + (centre - light_x) * k, light_y + (centre - light_y) * k, ring_radius * k,
                ring_thickness * k, 1.0f - ring_fade * static_cast<float>(i)};
}

// Signed distance from the rounded square's edge (negative inside).
static float box_distance(float x, float y)
{
    // half = 128 − 8 − 44 = 76, so the edge lies 76 + 44 = 120 units from the centre, at x = 8.
    // Every point of the inner 152-unit square reads −44.
    const float half = icon_units * 0.5f - box_inset - box_radius;
    const float dx = std::fmax(std::fabs(x - icon_units * 0.5f) - half, 0.0f);
    const float dy = std::fmax(std::fabs(y - icon_units * 0.5f) - half, 0.0f);
    return std::hypot(dx, dy) - box_radius;
}

Canvas draw_icon(int size)
{
    const float scale = static_cast<float>(size) / icon_units;
    Canvas c = make_canvas(size, size, rgb(0, 0, 0, 0));
    shade_canvas(c, [&](float px, float py) {
        // Pixel centres are mapped back into units, so every size samples the same picture.
        const float x = px / scale, y = py / scale;
        const float d = std::hypot(x - light_x, y - light_y);
        Colour colour = mix(ground_near, ground_far, smoothstep(0.0f, 1.0f, d / ground_reach));
        // A Gaussian falloff: at d = 34 units, g = e^−1 ≈ 0.37. The SVG gradient copies this with
        // opacity 0.37 halfway along a radius of 68.
        const float g = std::exp(-(d / glow_reach) * (d / glow_reach));
        colour = rgb(clamp01(colour.r + glow.r * g), clamp01(colour.g + glow.g * g), clamp01(colour.b + glow.b * g));
        // Antialiased over one pixel of this size.
        colour.a = clamp01(0.5f - box_distance(x, y) * scale);
        return colour;
    });
    for (int i = 0; i < ring_count; ++i) {
        const Ring r = ring(i);
        // Rings only shrink, so once one is under 3 pixels all later ones are too. At size 16
        // (scale 0.0625), ring 0 is 6.1 px, ring 1 is 3.9 px and ring 2 is 2.5 px, so two rings
        // are drawn.
        if (r.radius * scale < smallest_ring) {
            break;
        }
        // A fresh mask for each ring lets each one be painted with its own strength.
        Mask line = make_mask(size, size);
        // Never thinner than a pixel, so the small sizes keep their rings.
        mask_ring(line, r.x * scale, r.y * scale, r.radius * scale, std::fmax(r.thickness * scale, 1.0f));
        paint_mask(c, line, ring_colour, r.strength);
    }
    Mask light = make_mask(size, size);
    // The light keeps at least one pixel of radius at small sizes.
    mask_disc(light, light_x * scale, light_y * scale, std::fmax(light_radius * scale, 1.0f));
    paint_mask(c, light, light_colour);
    return c;
}

static std::string hex(const Colour& c)
{
    // Eight bytes: '#', six hex digits and the terminator.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(std::lround(clamp01(c.r) * 255.0f)),
                  static_cast<int>(std::lround(clamp01(c.g) * 255.0f)), static_cast<int>(std::lround(clamp01(c.b) * 255.0f)));
    return text;
}

static std::string number(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    return text;
}

std::string icon_svg()
{
    const std::string lx = number(light_x), ly = number(light_y);
    // The square's side, 256 − 16 = 240 units.
    const std::string side = number(icon_units - 2.0f * box_inset);
    // Gradients use userSpaceOnUse, so their centres and radii are the same 256 units as the
    // shapes. The glow fades to nothing at twice glow_reach.
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        "  <defs>\n"
        "    <radialGradient id=\"ground\" gradientUnits=\"userSpaceOnUse\" cx=\"" + lx + "\" cy=\"" + ly +
        "\" r=\"" + number(ground_reach) + "\">\n"
        "      <stop offset=\"0\" stop-color=\"" + hex(ground_near) + "\"/>\n"
        "      <stop offset=\"1\" stop-color=\"" + hex(ground_far) + "\"/>\n"
        "    </radialGradient>\n"
        "    <radialGradient id=\"glow\" gradientUnits=\"userSpaceOnUse\" cx=\"" + lx + "\" cy=\"" + ly +
        "\" r=\"" + number(glow_reach * 2.0f) + "\">\n"
        "      <stop offset=\"0\" stop-color=\"" + hex(glow) + "\" stop-opacity=\"1\"/>\n"
        "      <stop offset=\"0.5\" stop-color=\"" + hex(glow) + "\" stop-opacity=\"0.37\"/>\n"
        "      <stop offset=\"1\" stop-color=\"" + hex(glow) + "\" stop-opacity=\"0\"/>\n"
        "    </radialGradient>\n"
        "  </defs>\n"
        "  <rect x=\"" + number(box_inset) + "\" y=\"" + number(box_inset) + "\" width=\"" + side + "\" height=\"" +
        side + "\" rx=\"" + number(box_radius) + "\" fill=\"url(#ground)\"/>\n"
        "  <circle cx=\"" + lx + "\" cy=\"" + ly + "\" r=\"" + number(glow_reach * 2.0f) + "\" fill=\"url(#glow)\"/>\n";
    // All five rings are written, with no pixel cutoff or one-pixel minimum; a scalable drawing
    // has no fixed size to apply them to.
    for (int i = 0; i < ring_count; ++i) {
        const Ring r = ring(i);
        svg += "  <circle cx=\"" + number(r.x) + "\" cy=\"" + number(r.y) + "\" r=\"" + number(r.radius) +
               "\" fill=\"none\" stroke=\"" + hex(ring_colour) + "\" stroke-width=\"" + number(r.thickness) +
               "\" stroke-opacity=\"" + number(r.strength) + "\"/>\n";
    }
    // The light disc is drawn last so it sits on top of the rings, as in draw_icon.
    svg += "  <circle cx=\"" + lx + "\" cy=\"" + ly + "\" r=\"" + number(light_radius) + "\" fill=\"" +
           hex(light_colour) + "\"/>\n"
           "</svg>\n";
    return svg;
}

}  // namespace assets
