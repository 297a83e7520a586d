// The show's nineteen pictures: the texture slot each is drawn for (its file
// name is the show table's), size, whether it keeps an alpha channel, and the
// routine that draws it.
#pragma once

#include "runtime/show_table.h"
#include "tools/make_assets/canvas.h"

namespace assets {

struct PictureEntry {
    int slot;
    int width;
    int height;
    bool with_alpha;   // overlays: drawn over a scene by their own alpha
    Canvas (*draw)();
};

const int image_count = texture_file_count;
// In the order of the show's texture slots.
extern const PictureEntry image_table[image_count];

// The picture drawn for a texture slot, or nothing.
const PictureEntry* picture_for(int slot);

}  // namespace assets
