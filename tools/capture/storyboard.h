// The storyboard: one contact sheet of small frames in reading order, each
// labelled with its time and scene.
#pragma once

#include <string>
#include <vector>

#include "tools/capture/picture.h"

namespace capture {

constexpr int board_thumb_width = 240;
constexpr const char* board_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The size of a storyboard cell's picture for frames of the given size.
int board_thumb_height(int frame_width, int frame_height);

struct BoardCell {
    Picture thumb;        // board_thumb_width wide
    std::string label;    // "0:06.000  intro"
};

// Lays the cells out in rows of `columns`. Without the font the labels are
// left out and `warning` says so.
Picture compose_storyboard(const std::vector<BoardCell>& cells, int columns, const std::string& font_path,
                           std::string& warning);

}  // namespace capture
