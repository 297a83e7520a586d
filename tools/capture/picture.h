// Frames as the viewer sees them: RGB rows, top row first. The framebuffer's
// alpha steers the title's and credits' fades but never reaches the screen
// (the window is opaque), so pictures leave it out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace capture {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

Picture picture_from_rgba(const std::vector<std::uint8_t>& rgba, int width, int height);
// From the framebuffer as GL reads it in its own order (BGRA, bottom row
// first): the flip happens in the one pass that drops the alpha.
void picture_from_bgra_bottom_up(const std::vector<std::uint8_t>& bgra, int width, int height, Picture& picture);

// The picture in the middle of a black frame of the given size (at least
// the picture's own).
Picture pad_picture(const Picture& picture, int width, int height);

// Each pixel the mean of the source pixels whose centres fall inside it
// (the nearest one when enlarging).
Picture shrink_picture(const Picture& source, int width, int height);

// The PNG's bytes.
bool encode_png(const Picture& picture, std::vector<std::uint8_t>& bytes, std::string& error);
// Written whole or not at all (see output_file.h); `shown` names the file
// in messages (default: the path).
bool write_png(const std::string& path, const Picture& picture, std::string& error, const std::string& shown = "");
bool read_png(const std::string& path, Picture& picture, std::string& error);

}  // namespace capture
