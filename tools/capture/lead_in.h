// What a process runs of the frames it plays but does not show: the lead-in
// before its first picture and the stretches between its pictures.
//
// A frame passes on to the next only the program's state: the animation
// values its idle call advances, the display routine it registers, the GL
// state its display routine leaves (the clear colour the next idle call
// clears with, the depth test, blending, light, material and texture the
// next scene inherits), and what a display routine keeps of its own (the
// spinning cube's depth, picked again now and then). Never its pixels:
// every frame starts with a clear. Every scene's display routine sets the
// same GL state on every frame, from the time alone, so its last frame
// before a later one leaves what all of its frames would have left. So of
// a frame not shown, only the idle call runs, except where a display
// routine must run, into one pixel:
//   - in a scene whose display routine keeps state of its own;
//   - on the last frame of each scene, for the state the next inherits;
//   - on the frame before one that is shown, for its clear colour;
//   - on the first frame played and the first after one shown: the
//     one-pixel viewport it sets stays for the idle calls that follow, so
//     their clears touch one pixel, not the whole surface.
// The pictures are those of a run that draws every frame, byte for byte
// (the seek tests compare them in every scene and on both sides of every
// scene change).
#pragma once

#include "hosts/frame_schedule.h"
#include "tools/capture/plan.h"

namespace capture {

// How the player plays the plan's frame i for a process drawing `segment`
// (frames after it are never played).
schedule::Draw frame_draw(const Plan& plan, const Segment& segment, long i);

// True for a scene whose display routine keeps state from frame to frame.
bool display_keeps_state(int scene);

}  // namespace capture
