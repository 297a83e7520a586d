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

// Each pixel the mean of the source pixels whose centres fall inside it
// (the nearest one when enlarging).
Picture shrink_picture(const Picture& source, int width, int height);

bool write_png(const std::string& path, const Picture& picture, std::string& error);
bool read_png(const std::string& path, Picture& picture, std::string& error);

}  // namespace capture
