/*
 * Opens FreeType and five font faces once into file-level state, then measures and rasterizes
 * single UTF-8 lines into coverage masks. open_fonts must succeed before any measuring or drawing,
 * since faces are used by index without checks. close_fonts releases whatever was opened, even
 * after a partial failure. Measuring and drawing share one walk over the characters, so a drawn
 * line advances exactly as the measured one.
 */
#include "tools/make_assets/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <vector>

namespace assets {

static const char* const font_folder = "/usr/share/fonts/truetype/dejavu/";
// Entry i is the font of Face value i, so this list and the enum must keep the same order.
static const char* const font_files[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf",
                                         "DejaVuSerif-Bold.ttf", "DejaVuSansMono.ttf"};
static const int face_count = 5;

static FT_Library library = nullptr;
static FT_Face faces[face_count] = {};

bool open_fonts(std::string& error)
{
    if (FT_Init_FreeType(&library) != 0) {
        error = "cannot start FreeType";
        return false;
    }
    for (int i = 0; i < face_count; ++i) {
        const std::string path = std::string(font_folder) + font_files[i];
        // Faces opened before a failure stay open until close_fonts frees them.
        if (FT_New_Face(library, path.c_str(), 0, &faces[i]) != 0) {
            error = "cannot open the font " + path + " (Debian package fonts-dejavu-core)";
            return false;
        }
    }
    return true;
}

void close_fonts()
{
    for (FT_Face& face : faces) {
        if (face != nullptr) {
            FT_Done_Face(face);
            face = nullptr;
        }
    }
    if (library != nullptr) {
        FT_Done_FreeType(library);
        library = nullptr;
    }
}

// The lead byte picks how many continuation bytes follow: 0xF0 and up three, 0xE0 two, 0xC0 one.
// Its low bits are kept, and each continuation adds six bits. For example, C3 A9 gives 0x03, then
// (0x03 << 6) | 0x29 = 0xE9. There is no validation: a stray continuation byte becomes its own
// code.
static std::vector<std::uint32_t> decode_utf8(const std::string& text)
{
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        std::uint32_t code = extra == 0 ? c : (c & (0x3Fu >> extra));
        ++i;
        for (; extra > 0 && i < text.size(); --extra, ++i) {
            code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
        }
        out.push_back(code);
    }
    return out;
}

static FT_Face face_of(const TextStyle& style)
{
    FT_Face face = faces[static_cast<int>(style.face)];
    // The size is set on the shared face at every call, so alternating styles each get their own
    // size.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(style.pixels));
    return face;
}

// Walks the line, calling visit(glyph slot, pen x) for each character.
template <typename Visit>
static float walk_line(const std::string& text, const TextStyle& style, bool render, Visit visit)
{
    FT_Face face = face_of(style);
    float pen = 0.0f;
    const std::vector<std::uint32_t> codes = decode_utf8(text);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // Characters that fail to load are skipped with no advance. Bitmaps are rendered only when
        // drawing, since measuring needs the advance alone.
        if (FT_Load_Char(face, codes[i], render ? FT_LOAD_RENDER : FT_LOAD_DEFAULT) != 0) {
            continue;
        }
        visit(face->glyph, pen);
        // Advances are in 26.6 fixed point, 64 units to a pixel. Tracking goes only between
        // characters, so three characters with tracking 2 gain 4 pixels.
        pen += static_cast<float>(face->glyph->advance.x) / 64.0f;
        if (i + 1 < codes.size()) {
            pen += style.tracking;
        }
    }
    return pen;
}

float text_width(const std::string& text, const TextStyle& style)
{
    return walk_line(text, style, false, [](FT_GlyphSlot, float) {});
}

void mask_text(Mask& mask, const std::string& text, const TextStyle& style, float x, float baseline)
{
    walk_line(text, style, true, [&](FT_GlyphSlot glyph, float pen) {
        const FT_Bitmap& bitmap = glyph->bitmap;
        // The pen is rounded to the nearest pixel before the glyph's bearing is added. Top is the
        // baseline minus bitmap_top, since rows grow downward.
        const int left = static_cast<int>(x + pen + 0.5f) + glyph->bitmap_left;
        const int top = static_cast<int>(baseline + 0.5f) - glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const int px = left + static_cast<int>(column);
                const int py = top + static_cast<int>(row);
                if (px < 0 || py < 0 || px >= mask.width || py >= mask.height) {
                    continue;
                }
                // Coverage goes from 0..255 to 0..1, read row by row through the pitch. Taking the
                // maximum keeps the stronger coverage where glyphs overlap each other or earlier
                // shapes. Pixels outside the mask are clipped.
                const float c = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column] / 255.0f;
                float& m = mask.cover[static_cast<std::size_t>(py) * mask.width + px];
                m = std::max(m, c);
            }
        }
    });
}

void mask_text_centred(Mask& mask, const std::string& text, const TextStyle& style, float x, float baseline)
{
    // Measures the line first, which is a second full walk, then draws it shifted left by half its
    // width.
    mask_text(mask, text, style, x - text_width(text, style) * 0.5f, baseline);
}

}  // namespace assets
