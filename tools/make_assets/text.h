// Lettering with FreeType and Debian's DejaVu fonts, drawn into masks so the
// pictures can fill, glow or shadow it like any other shape.
#pragma once

#include "tools/make_assets/canvas.h"

#include <string>

namespace assets {

enum class Face { sans, sans_bold, serif, serif_bold, mono };

struct TextStyle {
    Face face;
    int pixels;          // em size
    float tracking;      // extra pixels between letters
};

// False (with the reason) when FreeType or a font cannot be opened.
bool open_fonts(std::string& error);
void close_fonts();

// Width in pixels of a UTF-8 line.
float text_width(const std::string& text, const TextStyle& style);
// Draws a UTF-8 line with its left end at x and its baseline at y.
void mask_text(Mask& mask, const std::string& text, const TextStyle& style, float x, float baseline);
// The same, centred on x.
void mask_text_centred(Mask& mask, const std::string& text, const TextStyle& style, float x, float baseline);

}  // namespace assets
