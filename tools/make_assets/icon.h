// The show's icon, for a desktop's menu: the view down a tunnel of amber
// rings towards a light, on a dark rounded square. Drawn as PNGs at the
// sizes desktops ask for, and written as the same picture in SVG.
#pragma once

#include "tools/make_assets/canvas.h"

#include <string>

namespace assets {

// The sizes of the hicolor theme's fixed-size folders (16x16/ ... 256x256/).
const int icon_sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

Canvas draw_icon(int size);
std::string icon_svg();

}  // namespace assets
