/*
 * Lays the storyboard cells out on one RGB sheet. Each thumbnail is copied into a grid cell over a
 * dark background, and its label is rendered under it with FreeType, glyph by glyph, blended by
 * coverage. Every cell is sized from the first cell's picture. board_thumb_height gives the
 * picture height that keeps the frame's shape at board_thumb_width.
 */
#include "tools/capture/storyboard.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>

namespace capture {

static const int margin = 8;          // around the sheet and between cells
static const int label_height = 20;   // the strip under each picture
static const int label_pixels = 13;   // font size
static const int label_baseline = 14; // from the top of the strip
static const std::uint8_t background[3] = {24, 24, 24};
static const std::uint8_t ink[3] = {225, 225, 225};

int board_thumb_height(int frame_width, int frame_height)
{
    // Rounds board_thumb_width * height / width to the nearest whole pixel, with at least 1 for
    // very wide frames. For 1920x1080: (240*1080*2 + 1920) / 3840 = 135.
    const long scaled = (static_cast<long>(board_thumb_width) * frame_height * 2 + frame_width) / (2L * frame_width);
    return static_cast<int>(std::max(1L, scaled));
}

static void paste(Picture& sheet, const Picture& picture, int left, int top)
{
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* from = &picture.rgb[static_cast<std::size_t>(y) * picture.width * 3];
        std::uint8_t* to = &sheet.rgb[(static_cast<std::size_t>(top + y) * sheet.width + left) * 3];
        // Rows are copied whole, with no clipping, so the picture must fit inside the sheet at
        // left and top.
        std::copy(from, from + picture.width * 3, to);
    }
}

// Blends a rendered glyph into the sheet, clipped to the sheet and to the
// right edge of its cell.
static void blend_glyph(Picture& sheet, const FT_Bitmap& bitmap, int left, int top, int right_limit)
{
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int y = top + static_cast<int>(row);
        if (y < 0 || y >= sheet.height) {
            continue;
        }
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const int x = left + static_cast<int>(column);
            if (x < 0 || x >= right_limit || x >= sheet.width) {
                continue;
            }
            // The coverage is FreeType's 8-bit gray value for the pixel, from 0 (none) to 255
            // (full).
            const unsigned coverage = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column];
            std::uint8_t* pixel = &sheet.rgb[(static_cast<std::size_t>(y) * sheet.width + x) * 3];
            for (int c = 0; c < 3; ++c) {
                // At coverage 255 the pixel becomes ink, and at 0 it stays as it was; the +127
                // rounds. At coverage 128 over the background: (225*128 + 24*127 + 127) / 255 =
                // 125.
                pixel[c] = static_cast<std::uint8_t>((ink[c] * coverage + pixel[c] * (255 - coverage) + 127) / 255);
            }
        }
    }
}

static void draw_label(Picture& sheet, FT_Face face, const std::string& text, int left, int baseline, int right_limit)
{
    int pen = left;
    // Each byte is loaded as its own character code. A character FreeType cannot load is skipped
    // without moving the pen.
    for (unsigned char c : text) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_GlyphSlot glyph = face->glyph;
        blend_glyph(sheet, glyph->bitmap, pen + glyph->bitmap_left, baseline - glyph->bitmap_top, right_limit);
        // The advance is in 26.6 fixed point, so the shift gives whole pixels.
        pen += static_cast<int>(glyph->advance.x >> 6);
    }
}

Picture compose_storyboard(const std::vector<BoardCell>& cells, int columns, const std::string& font_path,
                           std::string& warning)
{
    Picture sheet;
    if (cells.empty()) {
        return sheet;
    }
    const int thumb_w = cells[0].thumb.width;
    const int thumb_h = cells[0].thumb.height;
    const int count = static_cast<int>(cells.size());
    // With fewer cells than columns the sheet is only as wide as its cells. For example, 10 cells
    // in 4 columns give 3 rows and a sheet 8 + 4*248 = 1000 pixels wide.
    columns = std::min(columns, count);
    const int rows = (count + columns - 1) / columns;
    const int cell_w = thumb_w + margin;
    const int cell_h = thumb_h + label_height + margin;
    sheet.width = margin + columns * cell_w;
    sheet.height = margin + rows * cell_h;
    sheet.rgb.resize(static_cast<std::size_t>(sheet.width) * sheet.height * 3);
    for (std::size_t i = 0; i < sheet.rgb.size(); ++i) {
        sheet.rgb[i] = background[i % 3];
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The first failing step ends the chain, so the library may be open even though no face is.
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, font_path.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, label_pixels) != 0) {
        warning = "cannot load the font " + font_path + ", so the storyboard has no labels";
        // A null face leaves out the labels and skips FT_Done_Face; the library is still freed
        // below.
        face = nullptr;
    }
    for (int i = 0; i < count; ++i) {
        const int left = margin + (i % columns) * cell_w;
        const int top = margin + (i / columns) * cell_h;
        paste(sheet, cells[i].thumb, left, top);
        if (face != nullptr) {
            // The label starts one pixel in and is clipped at the thumbnail's right edge, so a
            // long label cannot spill into the next cell.
            draw_label(sheet, face, cells[i].label, left + 1, top + thumb_h + label_baseline, left + thumb_w);
        }
    }
    if (face != nullptr) {
        FT_Done_Face(face);
    }
    if (library != nullptr) {
        FT_Done_FreeType(library);
    }
    return sheet;
}

}  // namespace capture
