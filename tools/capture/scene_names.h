// What to call the scene that drew a frame, for labels and messages.
#pragma once

namespace capture {

// "intro", "tunnel A", ... for the eight display routines; "?" otherwise.
const char* scene_name(void (*display_routine)());

}  // namespace capture
