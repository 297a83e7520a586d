// The files and folders the user asked for: checked before anything is
// drawn, named in messages as the user gave them, and the summaries that
// say what was written.
#pragma once

#include <string>

#include "tools/capture/session.h"

namespace capture {

// Folders made and every output checked before anything is drawn: a
// mistake about an output is told at once (false, with the message said),
// not after the drawing.
bool prepare_outputs(Session& session);

// name from a printf pattern with one number: "at-%06lums.png".
std::string numbered(const char* pattern, unsigned long number);

// Where a segment leaves its storyboard cell and its stretch of the video,
// in the working folder of the capture that started it.
std::string cell_file(const Session& session, int cell);
std::string segment_video(const Session& session, long first);

// "wrote v.mp4  640x480, 60 fps, 3:45.000, music from 0409.ogg".
std::string video_summary(const Session& session);
// Lays out the storyboard from the session's cells and writes it; a
// failure is said and leaves session.status 1.
void write_storyboard(Session& session);

}  // namespace capture
