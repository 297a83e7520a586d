// One process drawing its stretch of the plan on the headless player: the
// frames before it into one pixel, for the state they leave; its own whole
// where a picture is wanted; what each whole frame becomes (a still, a
// sequence picture, a storyboard cell, a video frame).
//
// A frame depends on the ones before it only through the GL state the
// scenes leave and the animation values, never through their pixels (every
// frame starts with a clear). So of a frame whose picture is not wanted only
// what carries that state on runs (lead_in.h): seeking costs little, and
// segments of the show can be drawn by processes side by side, or parts of
// it on many machines, each seeking to its first frame.
#pragma once

#include <string>

#include "tools/capture/session.h"

namespace capture {

// Draws the plan's frames up to the end of `segment` and finishes the
// outputs this process writes. The process's exit status.
int draw_here(Session& session, const Segment& segment, const std::string& music);

}  // namespace capture
