// The show's nineteen pictures, each drawn for the way its scene shows it:
//  - the title and the credits are opaque cards, weighted by the frame's
//    alpha; the credits are lit by an amber ambient light that keeps no blue,
//    so they are drawn in warm tones that survive it;
//  - the overlays lie over a moving scene by their own alpha, so they are
//    mostly clear: frames, vignettes, lettering, ornament at the edges; those
//    of the tunnels are tinted orange by the glow material, the blobs' one
//    dark amber at 70 %, so they rely on shape and darkness, not hue;
//  - the tunnel panels are blended by their own colour: black vanishes, bright
//    lines glow;
//  - the two cube faces meet in a chequer, so one is light and warm with
//    upright sticks, the other dark and cool with lying bars;
//  - the puzzle tiles are one seaside picture cut in nine, whose middle row
//    is the same sea twice, since tiles 4 and 5 show one image.
#include "tools/make_assets/images.h"

#include "tools/make_assets/canvas.h"
#include "tools/make_assets/text.h"

#include <cmath>

namespace assets {

static const float pi = 3.14159265358979f;

static const int card_width = 1024, card_height = 768;    // title, credits, overlays, backdrop
static const int face_size = 256;                          // panels, cube faces, tiles
static const int tile_picture_size = 3 * face_size;        // the whole puzzle picture

// ---- shared pieces ----

// 0 at the centre, 1 in the corners.
static float corner_distance(float x, float y, float width, float height)
{
    const float dx = (x - width * 0.5f) / (width * 0.5f);
    const float dy = (y - height * 0.5f) / (height * 0.5f);
    return std::sqrt((dx * dx + dy * dy) * 0.5f);
}

static Canvas clear_canvas() { return make_canvas(card_width, card_height, rgb(0, 0, 0, 0)); }

// Darkens towards the corners: clear inside `start`, `darkest` in the corners.
static void vignette(Canvas& canvas, const Colour& colour, float start, float end, float darkest)
{
    const float w = static_cast<float>(canvas.width), h = static_cast<float>(canvas.height);
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const float r = corner_distance(x + 0.5f, y + 0.5f, w, h);
            blend_pixel(canvas, x, y, colour, smoothstep(start, end, r) * darkest);
        }
    }
}

// An L-shaped bracket in each corner, `inset` from the edges.
static void corner_brackets(Mask& mask, float inset, float arm, float thickness)
{
    const float w = static_cast<float>(mask.width), h = static_cast<float>(mask.height);
    const float xs[2] = {inset, w - inset}, ys[2] = {inset, h - inset};
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            const float sx = i == 0 ? 1.0f : -1.0f, sy = j == 0 ? 1.0f : -1.0f;
            mask_segment(mask, xs[i], ys[j], xs[i] + sx * arm, ys[j], thickness);
            mask_segment(mask, xs[i], ys[j], xs[i], ys[j] + sy * arm, thickness);
        }
    }
}

static void diamond(Mask& mask, float cx, float cy, float r, float thickness)
{
    mask_segment(mask, cx - r, cy, cx, cy - r, thickness);
    mask_segment(mask, cx, cy - r, cx + r, cy, thickness);
    mask_segment(mask, cx + r, cy, cx, cy + r, thickness);
    mask_segment(mask, cx, cy + r, cx - r, cy, thickness);
}

// A line with a small diamond in the middle: the cards' divider.
static void divider(Mask& mask, float cx, float y, float half_length, float thickness)
{
    mask_segment(mask, cx - half_length, y, cx - 14, y, thickness);
    mask_segment(mask, cx + 14, y, cx + half_length, y, thickness);
    diamond(mask, cx, y, 7, thickness);
}

// A shape in light: a blurred copy added as glow, then the shape itself.
static void light_up(Canvas& canvas, const Mask& shape, int glow_radius, const Colour& glow, float glow_strength,
                     const Colour& ink)
{
    Mask halo = shape;
    blur_mask(halo, glow_radius);
    glow_mask(canvas, halo, glow, glow_strength);
    paint_mask(canvas, shape, ink);
}

// A shape over a soft, painted halo of itself: it keeps its edge over any
// scene (overlays cannot add light, only lay colour over what is there).
static void haloed(Canvas& canvas, const Mask& shape, int radius, const Colour& halo, float halo_strength,
                   const Colour& ink, float ink_strength)
{
    Mask soft = shape;
    blur_mask(soft, radius);
    paint_mask(canvas, soft, halo, halo_strength);
    paint_mask(canvas, shape, ink, ink_strength);
}

// Lettering with a soft glow under it.
static void glowing_text(Canvas& canvas, const std::string& text, const TextStyle& style, float cx, float baseline,
                         const Colour& ink, const Colour& glow, int glow_radius, float glow_strength)
{
    Mask letters = make_mask(canvas.width, canvas.height);
    mask_text_centred(letters, text, style, cx, baseline);
    light_up(canvas, letters, glow_radius, glow, glow_strength, ink);
}

static void plain_text(Canvas& canvas, const std::string& text, const TextStyle& style, float x, float baseline,
                       const Colour& ink, bool centred)
{
    Mask letters = make_mask(canvas.width, canvas.height);
    if (centred) {
        mask_text_centred(letters, text, style, x, baseline);
    } else {
        mask_text(letters, text, style, x, baseline);
    }
    paint_mask(canvas, letters, ink);
}

static void text_right(Canvas& canvas, const std::string& text, const TextStyle& style, float right, float baseline,
                       const Colour& ink)
{
    plain_text(canvas, text, style, right - text_width(text, style), baseline, ink, false);
}

static void stars(Canvas& canvas, Rng& rng, int count, float max_y, float brightness)
{
    Mask points = make_mask(canvas.width, canvas.height);
    for (int i = 0; i < count; ++i) {
        const float x = rng_unit(rng) * canvas.width;
        const float y = rng_unit(rng) * max_y;
        const float size = 0.35f + rng_unit(rng) * rng_unit(rng) * 1.3f;
        mask_disc(points, x, y, size);
    }
    Mask halo = points;
    blur_mask(halo, 2);
    glow_mask(canvas, halo, rgb(0.7f, 0.8f, 1.0f), brightness * 1.5f);
    glow_mask(canvas, points, rgb(0.9f, 0.92f, 1.0f), brightness);
}

// ---- the title card ----

static Canvas title_card()
{
    Canvas c = make_canvas(card_width, card_height, rgb(0, 0, 0));
    shade_canvas(c, [](float x, float y) {
        const float v = y / card_height;
        Colour sky = mix(rgb(0.015f, 0.02f, 0.06f), rgb(0.07f, 0.035f, 0.10f), v);
        // A warm light behind the word.
        const float d = std::hypot((x - 512.0f) / 520.0f, (y - 380.0f) / 300.0f);
        const float warm = std::exp(-d * d * 2.2f);
        sky.r += 0.30f * warm;
        sky.g += 0.11f * warm;
        sky.b += 0.05f * warm;
        return sky;
    });
    Rng rng{0x0409u};
    stars(c, rng, 320, card_height, 0.8f);

    // A thin orbit around the word, brighter on its lower side.
    Mask orbit = make_mask(card_width, card_height);
    Mask orbit_back = make_mask(card_width, card_height);
    const int steps = 720;
    for (int i = 0; i < steps; ++i) {
        const float a0 = 2 * pi * i / steps, a1 = 2 * pi * (i + 1) / steps;
        const float tilt = -0.12f;
        auto px = [&](float a) { return 512.0f + 430.0f * std::cos(a) * std::cos(tilt) - 95.0f * std::sin(a) * std::sin(tilt); };
        auto py = [&](float a) { return 372.0f + 430.0f * std::cos(a) * std::sin(tilt) + 95.0f * std::sin(a) * std::cos(tilt); };
        Mask& target = std::sin(a0) > 0.0f ? orbit : orbit_back;
        mask_segment(target, px(a0), py(a0), px(a1), py(a1), 2.0f);
    }
    Mask orbit_glow = orbit;
    blur_mask(orbit_glow, 6);
    glow_mask(c, orbit_glow, rgb(1.0f, 0.55f, 0.2f), 1.6f);
    paint_mask(c, orbit, rgb(1.0f, 0.78f, 0.5f), 0.9f);
    paint_mask(c, orbit_back, rgb(0.6f, 0.45f, 0.5f), 0.35f);

    const TextStyle word{Face::sans_bold, 220, 6.0f};
    Mask letters = make_mask(card_width, card_height);
    mask_text_centred(letters, "ostrel", word, 512, 440);
    Mask halo = letters;
    blur_mask(halo, 22);
    glow_mask(c, halo, rgb(1.0f, 0.42f, 0.12f), 2.2f);
    paint_mask_shaded(c, letters, [](float, float y) {
        return mix(rgb(1.0f, 1.0f, 1.0f), rgb(1.0f, 0.86f, 0.66f), smoothstep(300, 445, y));
    });
    // The front of the orbit passes in front of the word.
    paint_mask(c, orbit, rgb(1.0f, 0.85f, 0.6f), 0.8f);

    Mask line = make_mask(card_width, card_height);
    divider(line, 512, 520, 230, 1.6f);
    paint_mask(c, line, rgb(0.95f, 0.75f, 0.5f), 0.85f);
    plain_text(c, "a real-time demo in eight scenes", TextStyle{Face::sans, 28, 2.5f}, 512, 572,
               rgb(0.82f, 0.86f, 1.0f), true);
    plain_text(c, "EIGHT SCENES  ·  ONE TRACK  ·  225 SECONDS", TextStyle{Face::sans, 15, 4.0f}, 512, 690,
               rgb(0.55f, 0.55f, 0.7f), true);
    return c;
}

// ---- the credits card ----

static Canvas credits_card()
{
    Canvas c = make_canvas(card_width, card_height, rgb(0, 0, 0));
    shade_canvas(c, [](float x, float y) {
        const float d = std::hypot((x - 512.0f) / 560.0f, (y - 384.0f) / 420.0f);
        return mix(rgb(0.13f, 0.075f, 0.035f), rgb(0.025f, 0.015f, 0.01f), smoothstep(0.0f, 1.2f, d));
    });
    Mask frame = make_mask(card_width, card_height);
    mask_rect_outline(frame, 44, 44, card_width - 44, card_height - 44, 1.5f);
    mask_rect_outline(frame, 52, 52, card_width - 52, card_height - 52, 1.0f);
    for (float x : {48.0f, card_width - 48.0f}) {
        for (float y : {48.0f, card_height - 48.0f}) {
            diamond(frame, x, y, 9, 1.6f);
        }
    }
    divider(frame, 512, 242, 260, 1.4f);
    divider(frame, 512, 622, 160, 1.4f);
    paint_mask(c, frame, rgb(0.9f, 0.7f, 0.42f), 0.9f);

    const Colour heading = rgb(0.95f, 0.68f, 0.32f);
    const Colour ink = rgb(1.0f, 0.95f, 0.86f);
    glowing_text(c, "ostrel", TextStyle{Face::sans_bold, 104, 4.0f}, 512, 172, rgb(1.0f, 0.97f, 0.9f),
                 rgb(1.0f, 0.5f, 0.1f), 14, 1.6f);
    plain_text(c, "a real-time demo in eight scenes", TextStyle{Face::sans, 24, 2.0f}, 512, 214,
               rgb(0.92f, 0.82f, 0.66f), true);

    plain_text(c, "PICTURES AND MUSIC", TextStyle{Face::sans_bold, 17, 6.0f}, 512, 300, heading, true);
    plain_text(c, "generated by the program itself:", TextStyle{Face::sans, 27, 0.5f}, 512, 340, ink, true);
    plain_text(c, "drawn and synthesized in its own code", TextStyle{Face::sans, 27, 0.5f}, 512, 376, ink, true);

    plain_text(c, "BUILT WITH", TextStyle{Face::sans_bold, 17, 6.0f}, 512, 438, heading, true);
    const TextStyle library{Face::sans, 27, 0.5f};
    plain_text(c, "freeglut  ·  Mesa / OpenGL  ·  GLU", library, 512, 478, ink, true);
    plain_text(c, "libpng  ·  SDL2_mixer  ·  libvorbis  ·  libogg", library, 512, 514, ink, true);
    plain_text(c, "FreeType  ·  DejaVu fonts", library, 512, 550, ink, true);
    plain_text(c, "code, pictures and music: free to share under the MIT licence", TextStyle{Face::sans, 19, 0.5f},
               512, 592, rgb(0.85f, 0.7f, 0.5f), true);

    glowing_text(c, "thank you for watching", TextStyle{Face::serif, 34, 1.5f}, 512, 680, rgb(1.0f, 0.9f, 0.72f),
                 rgb(1.0f, 0.45f, 0.1f), 8, 0.8f);
    return c;
}

// ---- overlays ----

// Tunnel A: a dark vignette, a thin frame with corner brackets, a label.
static Canvas tunnel_a_overlay()
{
    Canvas c = clear_canvas();
    vignette(c, rgb(0, 0, 0), 0.62f, 1.05f, 0.95f);
    Mask lines = make_mask(card_width, card_height);
    mask_rect_outline(lines, 30, 30, card_width - 30, card_height - 30, 1.2f);
    Mask brackets = make_mask(card_width, card_height);
    corner_brackets(brackets, 22, 70, 3.0f);
    for (int i = 0; i <= 20; ++i) {   // a scale along the bottom edge
        const float x = 312.0f + 20.0f * i;
        mask_segment(brackets, x, card_height - 30, x, card_height - (i % 5 == 0 ? 46.0f : 38.0f), 1.4f);
    }
    paint_mask(c, lines, rgb(1.0f, 0.9f, 0.7f), 0.45f);
    haloed(c, brackets, 4, rgb(1.0f, 0.8f, 0.5f), 0.6f, rgb(1.0f, 0.95f, 0.85f), 1.0f);
    plain_text(c, "OSTREL", TextStyle{Face::sans_bold, 20, 8.0f}, 52, 70, rgb(1.0f, 0.95f, 0.85f), false);
    text_right(c, "45 RINGS  ·  180 PANELS", TextStyle{Face::sans, 15, 3.0f}, card_width - 52, card_height - 56,
               rgb(1.0f, 0.9f, 0.75f));
    return c;
}

// Draws one tentacle from its root outward, curling tighter towards the tip.
struct Tentacle {
    float x, y;          // root
    float heading;       // radians, direction at the root
    float length;        // pixels
    float curl;          // radians of turn over the length (sign: direction)
    float root_radius;
};

template <typename Visit>
static void walk_tentacle(const Tentacle& t, Visit visit)
{
    float x = t.x, y = t.y, heading = t.heading;
    const float step = 1.5f;
    const int steps = static_cast<int>(t.length / step);
    for (int i = 0; i <= steps; ++i) {
        const float s = static_cast<float>(i) / steps;
        const float radius = t.root_radius * std::pow(1.0f - s, 0.85f) + 1.6f;
        visit(x, y, heading, radius, s, i);
        // Curvature grows along the length: a lazy root, a tight curl at the tip.
        heading += t.curl * (0.15f + 4.0f * s * s * s * s) * step / t.length;
        x += std::cos(heading) * step;
        y += std::sin(heading) * step;
    }
}

static Canvas tentacle_overlay()
{
    Canvas c = clear_canvas();
    const Tentacle tentacles[] = {
        {-30, -20, 0.55f, 430, 7.5f, 40},  {card_width + 30, -30, 2.6f, 400, -7.5f, 36},
        {-40, card_height + 20, -0.55f, 450, -7.8f, 42}, {card_width + 40, card_height + 30, -2.55f, 420, 7.6f, 40},
        {-40, 420, -0.15f, 250, 7.0f, 24},  {card_width + 40, 330, 3.3f, 230, -7.0f, 22},
    };
    Mask shadow = make_mask(card_width, card_height);
    for (const Tentacle& t : tentacles) {
        // Cast down and to the right, also from the parts beyond the edge.
        walk_tentacle(t, [&](float x, float y, float, float r, float, int) { mask_disc(shadow, x + 10, y + 14, r); });
    }
    blur_mask(shadow, 12);
    paint_mask(c, shadow, rgb(0.1f, 0.0f, 0.15f), 0.45f);

    for (const Tentacle& t : tentacles) {
        walk_tentacle(t, [&](float x, float y, float, float r, float s, int) {
            // Body: deep violet at the root to magenta at the tip, then a
            // highlight on the upper-left side for roundness.
            const Colour body = mix(rgb(0.22f, 0.05f, 0.32f), rgb(0.78f, 0.16f, 0.48f), s);
            const int left = static_cast<int>(x - r - 2), right = static_cast<int>(x + r + 2);
            const int top = static_cast<int>(y - r - 2), bottom = static_cast<int>(y + r + 2);
            for (int py = top; py <= bottom; ++py) {
                for (int px = left; px <= right; ++px) {
                    const float dx = px + 0.5f - x, dy = py + 0.5f - y;
                    const float d = std::hypot(dx, dy);
                    const float cover = clamp01(r + 0.5f - d);
                    if (cover <= 0.0f) {
                        continue;
                    }
                    // Light from the upper left: lighter where the surface faces it.
                    const float facing = clamp01((-dx - dy) / (r * 1.41f) * 0.5f + 0.5f);
                    const float rim = smoothstep(0.6f, 1.0f, d / r);
                    Colour shade = mix(body, rgb(1.0f, 0.72f, 0.9f), facing * facing * 0.55f);
                    shade = mix(shade, rgb(0.08f, 0.0f, 0.12f), rim * 0.6f);
                    blend_pixel(c, px, py, shade, cover);
                }
            }
        });
        // Suckers along the inner side of the curl, over the finished body.
        const float inner = t.curl > 0.0f ? 1.0f : -1.0f;
        walk_tentacle(t, [&](float x, float y, float heading, float r, float s, int i) {
            if (s < 0.1f || s > 0.9f || i % 12 != 0) {
                return;
            }
            const float side = 0.55f * r * inner;
            const float sx = x - std::sin(heading) * side, sy = y + std::cos(heading) * side;
            const float sr = std::max(1.5f, r * 0.3f);
            for (int py = static_cast<int>(sy - sr - 2); py <= static_cast<int>(sy + sr + 2); ++py) {
                for (int px = static_cast<int>(sx - sr - 2); px <= static_cast<int>(sx + sr + 2); ++px) {
                    const float d = std::hypot(px + 0.5f - sx, py + 0.5f - sy);
                    const float cover = clamp01(sr + 0.5f - d);
                    if (cover > 0.0f) {
                        // A pale ring with a dark pit.
                        const Colour ring = mix(rgb(0.35f, 0.05f, 0.25f), rgb(1.0f, 0.78f, 0.88f),
                                                smoothstep(0.2f * sr, 0.7f * sr, d));
                        blend_pixel(c, px, py, ring, cover * 0.9f);
                    }
                }
            }
        });
    }
    return c;
}

// The lattice: a drafting frame with rulers, registration marks and labels.
static Canvas lattice_overlay()
{
    Canvas c = clear_canvas();
    vignette(c, rgb(0.08f, 0.1f, 0.2f), 0.66f, 1.1f, 0.5f);
    const Colour ink = rgb(0.06f, 0.09f, 0.2f);
    Mask lines = make_mask(card_width, card_height);
    mask_rect_outline(lines, 36, 36, card_width - 36, card_height - 36, 1.5f);
    for (int x = 36 + 16; x < card_width - 36; x += 16) {   // rulers along top and bottom
        const float tick = (x - 36) % 128 == 0 ? 14.0f : ((x - 36) % 64 == 0 ? 9.0f : 5.0f);
        mask_segment(lines, x, 36, x, 36 + tick, 1.2f);
        mask_segment(lines, x, card_height - 36, x, card_height - 36 - tick, 1.2f);
    }
    for (int y = 36 + 16; y < card_height - 36; y += 16) {   // and down the sides
        const float tick = (y - 36) % 128 == 0 ? 14.0f : ((y - 36) % 64 == 0 ? 9.0f : 5.0f);
        mask_segment(lines, 36, y, 36 + tick, y, 1.2f);
        mask_segment(lines, card_width - 36, y, card_width - 36 - tick, y, 1.2f);
    }
    for (float x : {96.0f, card_width - 96.0f}) {   // registration marks
        for (float y : {96.0f, card_height - 96.0f}) {
            mask_ring(lines, x, y, 13, 1.6f);
            mask_segment(lines, x - 22, y, x + 22, y, 1.4f);
            mask_segment(lines, x, y - 22, x, y + 22, 1.4f);
        }
    }
    paint_mask(c, lines, ink, 0.8f);
    plain_text(c, "8 × 8 × 8", TextStyle{Face::sans_bold, 30, 3.0f}, 128, 106, ink, false);
    plain_text(c, "512 CUBES IN CHEQUER", TextStyle{Face::sans, 14, 4.0f}, 128, card_height - 90, ink, false);
    text_right(c, "OSTREL", TextStyle{Face::sans_bold, 18, 8.0f}, card_width - 128, card_height - 90, ink);
    return c;
}

// Tunnel B: letterbox bars, a sighting ring with ticks, dark corners.
static Canvas tunnel_b_overlay()
{
    Canvas c = clear_canvas();
    vignette(c, rgb(0, 0, 0), 0.7f, 1.1f, 0.85f);
    const float bar = 74.0f;
    for (int y = 0; y < card_height; ++y) {
        const float from_edge = std::min(y + 0.5f, card_height - y - 0.5f);
        const float cover = 1.0f - smoothstep(bar - 3.0f, bar + 3.0f, from_edge);
        for (int x = 0; x < card_width; ++x) {
            blend_pixel(c, x, y, rgb(0, 0, 0), cover);
        }
    }
    Mask lines = make_mask(card_width, card_height);
    mask_segment(lines, 40, bar + 6, card_width - 40, bar + 6, 1.2f);
    mask_segment(lines, 40, card_height - bar - 6, card_width - 40, card_height - bar - 6, 1.2f);
    Mask sight = make_mask(card_width, card_height);
    mask_ring(sight, 512, 384, 236, 1.5f);
    for (int i = 0; i < 72; ++i) {
        const float a = 2 * pi * i / 72;
        const float inner = i % 18 == 0 ? 206.0f : (i % 6 == 0 ? 220.0f : 228.0f);
        mask_segment(sight, 512 + inner * std::cos(a), 384 + inner * std::sin(a), 512 + 236 * std::cos(a),
                     384 + 236 * std::sin(a), 1.3f);
    }
    paint_mask(c, lines, rgb(1.0f, 0.9f, 0.7f), 0.55f);
    haloed(c, sight, 3, rgb(1.0f, 0.85f, 0.6f), 0.35f, rgb(1.0f, 0.95f, 0.85f), 0.55f);
    plain_text(c, "OSTREL", TextStyle{Face::sans_bold, 20, 9.0f}, 48, 47, rgb(1.0f, 0.95f, 0.85f), false);
    text_right(c, "45 CROSSES, RECEDING", TextStyle{Face::sans, 15, 3.0f}, card_width - 48, card_height - 32,
               rgb(1.0f, 0.9f, 0.75f));
    return c;
}

// The blobs: seen through a riveted porthole.
static Canvas blobs_overlay()
{
    Canvas c = clear_canvas();
    const float cx = 512, cy = 384, rx = 468, ry = 352;
    shade_canvas(c, [&](float x, float y) {
        const float e = std::hypot((x - cx) / rx, (y - cy) / ry);
        const float rim_width = 30.0f / ry;
        // Outside: dark plate; the rim: a lit metal band; inside: clear.
        const float outside = smoothstep(1.0f + rim_width, 1.0f + rim_width + 0.01f, e);
        const float rim = smoothstep(1.0f - 0.006f, 1.0f, e) * (1.0f - outside);
        if (outside <= 0.0f && rim <= 0.0f) {
            // A faint shadow inside the rim.
            const float shade = smoothstep(0.86f, 1.0f, e);
            return rgb(0, 0, 0, shade * 0.5f);
        }
        const float band = (e - 1.0f) / rim_width;   // 0 inner edge .. 1 outer edge
        const float light = 0.5f + 0.5f * std::sin(band * pi) * (0.6f - 0.4f * (y - cy) / ry);
        const Colour metal = mix(rgb(0.25f, 0.2f, 0.15f), rgb(1.0f, 0.95f, 0.85f), clamp01(light));
        const Colour plate = mix(rgb(0.0f, 0.0f, 0.0f), rgb(0.12f, 0.1f, 0.08f), clamp01(1.2f - e * 0.5f));
        Colour out = rim > 0.0f && outside < 1.0f ? metal : plate;
        out.a = std::max(rim, outside);
        if (outside > 0.0f && rim > 0.0f) {
            out = mix(metal, plate, outside);
            out.a = 1.0f;
        }
        return out;
    });
    Mask rivets = make_mask(card_width, card_height);
    Mask rivet_light = make_mask(card_width, card_height);
    for (int i = 0; i < 28; ++i) {
        const float a = 2 * pi * (i + 0.5f) / 28;
        const float x = cx + (rx + 15) * std::cos(a), y = cy + (ry + 15) * std::sin(a);
        mask_disc(rivets, x, y, 6.5f);
        mask_disc(rivet_light, x - 1.8f, y - 1.8f, 2.5f);
    }
    paint_mask(c, rivets, rgb(0.1f, 0.08f, 0.05f));
    paint_mask(c, rivet_light, rgb(1.0f, 0.95f, 0.85f));
    return c;
}

// ---- the puzzle: backdrop and tiles ----

static Canvas puzzle_backdrop()
{
    Canvas c = make_canvas(card_width, card_height, rgb(0, 0, 0));
    shade_canvas(c, [](float x, float y) {
        const float d = std::hypot(x - 512.0f, y - 384.0f);
        const float r = d / 640.0f;
        Colour ground = mix(rgb(0.2f, 0.13f, 0.34f), rgb(0.03f, 0.02f, 0.08f), smoothstep(0.0f, 1.0f, r));
        // Faint rings about the centre the board turns on.
        const float ring = std::fabs(std::fmod(d, 48.0f) - 24.0f);
        const float line = clamp01(1.2f - ring) * (1.0f - smoothstep(0.2f, 1.1f, r)) * 0.5f;
        // And faint spokes every fifteen degrees.
        const float angle = std::atan2(y - 384.0f, x - 512.0f);
        const float spoke_gap = std::fabs(std::remainder(angle, pi / 12.0f)) * d;
        const float spoke = clamp01(0.8f - spoke_gap) * smoothstep(60.0f, 200.0f, d) * 0.25f;
        return mix(ground, rgb(0.6f, 0.5f, 0.95f), clamp01(line + spoke));
    });
    Rng rng{0x7a11u};
    stars(c, rng, 120, card_height, 0.45f);
    text_right(c, "OSTREL", TextStyle{Face::sans_bold, 18, 8.0f}, card_width - 48, card_height - 40,
               rgb(0.7f, 0.62f, 0.95f));
    plain_text(c, "3 × 3  ·  EIGHT TILES", TextStyle{Face::sans, 14, 4.0f}, 48, card_height - 40,
               rgb(0.55f, 0.5f, 0.8f), false);
    return c;
}

// The seaside picture, 768 × 768, cut into 3 × 3 tiles. The middle row is
// sea that repeats every tile width, so tiles 4 and 5 (one image) join
// seamlessly; the sun and its path on the water keep to the right column.
static const float horizon = 256.0f;

static float shoreline(float x) { return 650.0f + 22.0f * std::sin(x * 0.011f + 1.0f) + 9.0f * std::sin(x * 0.037f); }

static Colour sea_picture(float x, float y)
{
    const float sun_x = 640.0f, sun_y = 160.0f, sun_r = 54.0f;
    if (y < horizon) {
        const float v = y / horizon;
        Colour sky = mix(rgb(0.09f, 0.1f, 0.32f), rgb(0.62f, 0.3f, 0.5f), smoothstep(0.0f, 0.75f, v));
        sky = mix(sky, rgb(1.0f, 0.62f, 0.3f), smoothstep(0.55f, 1.0f, v));
        const float d = std::hypot(x - sun_x, y - sun_y);
        const float glow = std::exp(-d / 90.0f) * 0.9f;
        sky = mix(sky, rgb(1.0f, 0.85f, 0.55f), clamp01(glow));
        sky = mix(sky, rgb(1.0f, 0.97f, 0.82f), clamp01(sun_r + 0.5f - d));
        // Soft bands of cloud in the middle of the sky.
        const float cloud = std::exp(-std::pow((y - 118.0f - 10.0f * std::sin(x * 0.013f)) / 9.0f, 2.0f)) *
                            smoothstep(240.0f, 330.0f, x) * (1.0f - smoothstep(470.0f, 560.0f, x));
        const float cloud2 = std::exp(-std::pow((y - 70.0f - 6.0f * std::sin(x * 0.02f)) / 6.0f, 2.0f)) *
                             smoothstep(120.0f, 200.0f, x) * (1.0f - smoothstep(330.0f, 420.0f, x));
        sky = mix(sky, rgb(0.95f, 0.58f, 0.62f), clamp01(cloud * 0.8f + cloud2 * 0.6f));
        // A dark island on the horizon at the left.
        const float island = horizon - 46.0f * std::exp(-std::pow((x - 140.0f) / 70.0f, 2.0f)) -
                             20.0f * std::exp(-std::pow((x - 60.0f) / 50.0f, 2.0f));
        if (y > island) {
            sky = mix(sky, rgb(0.12f, 0.06f, 0.14f), clamp01(y - island));
        }
        return sky;
    }
    // The sea: colour by depth below the horizon, waves that repeat every
    // tile (whole cycles per 256 pixels), wider nearer the viewer.
    const float depth = (y - horizon) / (768.0f - horizon);
    Colour water = mix(rgb(0.78f, 0.42f, 0.42f), rgb(0.06f, 0.16f, 0.34f), smoothstep(0.0f, 0.6f, depth));
    const float tile_phase = 2.0f * pi * x / face_size;
    const float rows = 70.0f * std::sqrt(depth + 0.02f);
    const float wave = std::sin(rows * 2.0f * pi + std::sin(tile_phase * 2.0f + rows) * 1.3f);
    const float crest = smoothstep(0.7f, 0.95f, wave) * (0.25f + 0.35f * depth);
    water = mix(water, rgb(0.85f, 0.72f, 0.85f), crest * 0.6f);
    // The sun's path on the water, in the right column only.
    if (x > 512.0f) {
        const float path = std::exp(-std::pow((x - sun_x) / (28.0f + 90.0f * depth), 2.0f)) *
                           smoothstep(512.0f, 540.0f, x);
        const float glitter = smoothstep(0.3f, 0.9f, wave) * path;
        water = mix(water, rgb(1.0f, 0.9f, 0.6f), clamp01(glitter * 0.9f + path * 0.25f));
    }
    // A sailing boat in the lower left.
    const float bx = 150.0f, by = 606.0f;
    if (x > bx - 34 && x < bx + 34 && y > by - 70 && y < by + 14) {
        const bool hull = y > by && y < by + 12 && std::fabs(x - bx) < 32.0f - (y - by) * 1.2f;
        const bool sail = y < by - 4 && y > by - 66 && x > bx - 2 && x < bx + 2 + (y - (by - 66)) * 0.45f;
        const bool jib = y < by - 6 && y > by - 56 && x < bx - 4 && x > bx - 4 - (y - (by - 56)) * 0.4f;
        if (hull) {
            return rgb(0.15f, 0.07f, 0.1f);
        }
        if (sail || jib) {
            return mix(rgb(1.0f, 0.93f, 0.85f), rgb(0.9f, 0.62f, 0.55f), (x - bx + 30) / 60.0f);
        }
    }
    // Sand below the shore, with foam along its edge.
    const float shore = shoreline(x);
    if (y > shore - 4.0f) {
        const float foam = std::exp(-std::pow((y - shore) / 3.5f, 2.0f));
        const Colour sand = mix(rgb(0.92f, 0.68f, 0.48f), rgb(0.56f, 0.34f, 0.28f), smoothstep(shore, 768.0f, y));
        Colour ground = mix(water, sand, smoothstep(shore - 2.0f, shore + 2.0f, y));
        return mix(ground, rgb(1.0f, 0.96f, 0.92f), foam * 0.9f);
    }
    return water;
}

// Tile number 1..9 (9 is the empty place) in reading order.
static Canvas puzzle_tile(int number)
{
    const int column = (number - 1) % 3, row = (number - 1) / 3;
    Canvas c = make_canvas(face_size, face_size, rgb(0, 0, 0));
    shade_canvas(c, [&](float x, float y) {
        Colour colour = sea_picture(x + column * face_size, y + row * face_size);
        // A bevel, so each tile reads as a piece that slides.
        const float edge = std::min(std::min(x, y), std::min(face_size - x, face_size - y));
        const float bevel = 1.0f - smoothstep(0.0f, 7.0f, edge);
        // The nearest edge is lit when it is the top or the left one.
        const bool lit_side = std::min(x, y) <= std::min(face_size - x, face_size - y);
        colour = mix(colour, lit_side ? rgb(1, 1, 1) : rgb(0, 0, 0), bevel * (lit_side ? 0.35f : 0.45f));
        if (edge < 1.0f) {
            colour = mix(colour, rgb(0, 0, 0), 0.7f);
        }
        return colour;
    });
    return c;
}

// ---- tunnel panels ----

// Tunnel A: a square frame of light around a diamond and a bright core.
static Canvas tunnel_a_panel()
{
    Canvas c = make_canvas(face_size, face_size, rgb(0, 0, 0));
    Mask lines = make_mask(face_size, face_size);
    mask_rect_outline(lines, 14, 14, face_size - 14, face_size - 14, 3.0f);
    mask_rect_outline(lines, 30, 30, face_size - 30, face_size - 30, 1.5f);
    diamond(lines, 128, 128, 84, 2.5f);
    for (int i = 0; i < 4; ++i) {   // spokes from the core to the corners of the frame
        const float sx = i % 2 == 0 ? 30.0f : face_size - 30.0f, sy = i < 2 ? 30.0f : face_size - 30.0f;
        mask_segment(lines, 128 + (sx - 128) * 0.25f, 128 + (sy - 128) * 0.25f, sx, sy, 1.5f);
    }
    Mask core = make_mask(face_size, face_size);
    mask_disc(core, 128, 128, 16);
    light_up(c, lines, 5, rgb(1.0f, 0.55f, 0.15f), 2.0f, rgb(1.0f, 0.92f, 0.7f));
    light_up(c, core, 18, rgb(1.0f, 0.6f, 0.2f), 2.5f, rgb(1.0f, 0.97f, 0.85f));
    return c;
}

// Tunnel B: a ring of light with a cross-hair and four beads.
static Canvas tunnel_b_panel()
{
    Canvas c = make_canvas(face_size, face_size, rgb(0, 0, 0));
    Mask lines = make_mask(face_size, face_size);
    mask_ring(lines, 128, 128, 88, 4.0f);
    mask_ring(lines, 128, 128, 58, 1.5f);
    mask_segment(lines, 128, 20, 128, 236, 1.5f);
    mask_segment(lines, 20, 128, 236, 128, 1.5f);
    Mask beads = make_mask(face_size, face_size);
    for (int i = 0; i < 4; ++i) {
        const float a = pi * 0.25f + pi * 0.5f * i;
        mask_disc(beads, 128 + 88 * std::cos(a), 128 + 88 * std::sin(a), 9);
    }
    light_up(c, lines, 6, rgb(1.0f, 0.5f, 0.2f), 2.2f, rgb(1.0f, 0.9f, 0.75f));
    light_up(c, beads, 12, rgb(1.0f, 0.7f, 0.3f), 2.5f, rgb(1.0f, 1.0f, 0.92f));
    return c;
}

// ---- cube faces ----

// Eight upright wooden sticks on amber: the light face.
static Canvas sticks_eight()
{
    Canvas c = make_canvas(face_size, face_size, rgb(0, 0, 0));
    shade_canvas(c, [](float x, float y) {
        Colour ground = mix(rgb(1.0f, 0.82f, 0.4f), rgb(0.98f, 0.62f, 0.2f), (x + y) / (2.0f * face_size));
        const float pitch = (face_size - 32.0f) / 8.0f;
        const float u = (x - 16.0f) / pitch;
        if (u > 0.0f && u < 8.0f && y > 22.0f && y < face_size - 22.0f) {
            const float across = (u - std::floor(u)) * 2.0f - 1.0f;   // -1..1 across a stick slot
            const float half = 0.56f;
            if (std::fabs(across) < half) {
                const float round = std::sqrt(1.0f - (across / half) * (across / half));
                ground = mix(rgb(0.38f, 0.16f, 0.05f), rgb(0.85f, 0.45f, 0.15f), round * 0.85f);
            }
        }
        const float edge = std::min(std::min(x, y), std::min(face_size - x, face_size - y));
        if (edge < 10.0f) {
            ground = mix(rgb(0.4f, 0.17f, 0.05f), ground, smoothstep(6.0f, 10.0f, edge) * 0.3f);
        }
        return ground;
    });
    return c;
}

// Seven lying bars of cyan light on deep blue: the dark face.
static Canvas sticks_seven()
{
    Canvas c = make_canvas(face_size, face_size, rgb(0.03f, 0.06f, 0.2f));
    shade_canvas(c, [](float x, float y) {
        const float d = std::hypot(x - 128.0f, y - 128.0f) / 181.0f;
        return mix(rgb(0.06f, 0.12f, 0.36f), rgb(0.02f, 0.04f, 0.14f), d);
    });
    Mask bars = make_mask(face_size, face_size);
    const float pitch = (face_size - 40.0f) / 7.0f;
    for (int i = 0; i < 7; ++i) {
        const float y = 20.0f + pitch * (i + 0.5f);
        mask_segment(bars, 34, y, face_size - 34, y, 12.0f);
    }
    Mask frame = make_mask(face_size, face_size);
    mask_rect_outline(frame, 8, 8, face_size - 8, face_size - 8, 5.0f);
    Mask halo = bars;
    blur_mask(halo, 5);
    glow_mask(c, halo, rgb(0.2f, 0.8f, 1.0f), 3.0f);
    paint_mask_shaded(c, bars, [&](float, float y) {
        const float within = std::fabs(std::fmod(y - 20.0f, pitch) - pitch * 0.5f) / 6.0f;
        return mix(rgb(0.85f, 1.0f, 1.0f), rgb(0.2f, 0.75f, 0.95f), clamp01(within));
    });
    paint_mask(c, frame, rgb(0.55f, 0.85f, 1.0f));
    return c;
}

// ---- the table ----

static Canvas tile1() { return puzzle_tile(1); }
static Canvas tile2() { return puzzle_tile(2); }
static Canvas tile3() { return puzzle_tile(3); }
static Canvas tile4() { return puzzle_tile(4); }
static Canvas tile6() { return puzzle_tile(6); }
static Canvas tile7() { return puzzle_tile(7); }
static Canvas tile8() { return puzzle_tile(8); }

const PictureEntry image_table[image_count] = {
    {slot_af, face_size, face_size, false, tunnel_a_panel},
    {slot_sticks8, face_size, face_size, false, sticks_eight},
    {slot_tentacle, card_width, card_height, true, tentacle_overlay},
    {slot_ts2, card_width, card_height, false, title_card},
    {slot_sticks7, face_size, face_size, false, sticks_seven},
    {slot_cubes, card_width, card_height, true, lattice_overlay},
    {slot_tile_1, face_size, face_size, false, tile1},
    {slot_tile_2, face_size, face_size, false, tile2},
    {slot_tile_3, face_size, face_size, false, tile3},
    {slot_tile_4, face_size, face_size, false, tile4},
    {slot_tile_6, face_size, face_size, false, tile6},
    {slot_tile_7, face_size, face_size, false, tile7},
    {slot_tile_8, face_size, face_size, false, tile8},
    {slot_pz, card_width, card_height, false, puzzle_backdrop},
    {slot_el, card_width, card_height, true, tunnel_a_overlay},
    {slot_tovl, card_width, card_height, true, tunnel_b_overlay},
    {slot_cb, card_width, card_height, true, blobs_overlay},
    {slot_ttx, face_size, face_size, false, tunnel_b_panel},
    {slot_cred2, card_width, card_height, false, credits_card},
};

const PictureEntry* picture_for(int slot)
{
    for (const PictureEntry& entry : image_table) {
        if (entry.slot == slot) {
            return &entry;
        }
    }
    return nullptr;
}

static_assert(tile_picture_size == 768, "the sea picture is laid out for 3 x 256");

}  // namespace assets
