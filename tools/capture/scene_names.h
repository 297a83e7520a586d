// What to call the scene that drew a frame, for labels and messages.
#pragma once

#include <cstdint>

namespace capture {

// "intro", "tunnel A", ... for the eight display routines; "?" otherwise.
const char* scene_name(void (*display_routine)());

// The place in the timeline (0 intro ... 7 outro) of the scene that draws
// the frame at the given show time.
int scene_at(std::uint32_t ms);

}  // namespace capture
