// The show's nineteen pictures: file name, size, whether they keep an alpha
// channel, and the routine that draws each.
#pragma once

#include "tools/make_assets/canvas.h"

namespace assets {

struct PictureEntry {
    const char* file;
    int width;
    int height;
    bool with_alpha;   // overlays: drawn over a scene by their own alpha
    Canvas (*draw)();
};

const int image_count = 19;
// In the order of the show's texture slots.
extern const PictureEntry image_table[image_count];

}  // namespace assets
