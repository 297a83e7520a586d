// A capture in segments: the plan cut into stretches, each drawn by a
// process of its own (this program again, with --segment), which writes its
// stills and sequence pictures itself and leaves its storyboard cells and
// its stretch of the video in a working folder; this process follows their
// progress, then lays out the storyboard and joins the video.
#pragma once

#include <string>
#include <vector>

#include "tools/capture/session.h"

namespace capture {

// How many processes draw at once: as asked (default: one per core), but
// never more than the cores (another process on a busy core only adds its
// lead-in and its memory: 16 on two cores took three times as long as 2)
// nor than the memory now free holds. One line says so when that is fewer
// than asked.
int processes_to_use(const Session& session);

// Draws the segments, at most `processes` at a time, in order. The exit status.
int draw_in_segments(Session& session, const std::vector<Segment>& segments, int processes,
                     const std::vector<std::string>& arguments);

}  // namespace capture
