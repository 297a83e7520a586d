// A part of a video drawn on many machines (--part K/N): the K-th of the N
// stretches a capture with --jobs N would cut, drawn by this process alone
// into a self-contained video file, and a manifest beside it (manifest.h)
// that the join checks. The file and its manifest are written under hidden
// names and renamed when complete, the video first: a part drawn again
// replaces the earlier one, and a stop between the two renames leaves a
// manifest whose checksum no longer matches, which the join refuses.
#pragma once

#include <string>

#include "tools/capture/session.h"

namespace capture {

// The folder the part goes into, made if it is not there yet (each task of
// a farm may be the first to write into it). False, with the message said.
bool make_part_folder(const Session& session);

// Draws the session's part; the process's exit status.
int draw_part(Session& session);

// This process's CPU time so far (every thread); with `children`, that of
// the processes it has waited for too (its ffmpeg).
double cpu_seconds(bool children);

// Called by the drawing once the part's video is finished under its hidden
// name: its manifest written, then both renamed. False, with the message.
bool finish_part(Session& session, std::string& error);

}  // namespace capture
