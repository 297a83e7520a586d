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

// The exit status.
int draw_in_segments(Session& session, const std::vector<Segment>& segments,
                     const std::vector<std::string>& arguments);

}  // namespace capture
