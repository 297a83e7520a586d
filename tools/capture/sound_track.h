// The video's sound track, chosen as the program chooses its music, and
// the encoder's settings that follow from the session.
#pragma once

#include <string>

#include "tools/capture/session.h"

namespace capture {

// --music as given (from where the capture was started) or the program's
// own file in the show folder, if the program would play it; otherwise the
// video is silent and one line says why. `music` is the file's absolute
// path, or empty. False if --music names a file that cannot be the music.
bool choose_music(Session& session, std::string& music);

// The encoder's settings for the session's video, with the given music.
void settle_video(Session& session, const std::string& music);

}  // namespace capture
