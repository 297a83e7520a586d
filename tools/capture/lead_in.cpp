/*
 * Decides for each frame how much a process runs: the whole picture for a frame of its segment the
 * plan wants whole, nothing after the segment, and otherwise one pixel where a display routine
 * must run, else only the idle call.
 */
#include "tools/capture/lead_in.h"

#include <cstring>

#include "runtime/show_table.h"

namespace capture {

// The spinning cube picks its depth again in its display routine, on the
// frames that fall in its picking windows, and keeps it.
static const char* const scenes_keeping_state[] = {"spinning cube"};

// Scenes are matched by name in show_scenes.
bool display_keeps_state(int scene)
{
    for (const char* name : scenes_keeping_state) {
        if (std::strcmp(show_scenes[scene].name, name) == 0) {
            return true;
        }
    }
    return false;
}

static bool shown(const Plan& plan, const Segment& segment, long i)
{
    return i >= segment.first && i < segment.end && plan.frames[static_cast<std::size_t>(i)].whole();
}

schedule::Draw frame_draw(const Plan& plan, const Segment& segment, long i)
{
    if (i >= segment.end) {
        return schedule::Draw::skip;
    }
    if (shown(plan, segment, i)) {
        return schedule::Draw::whole;
    }
    const long size = static_cast<long>(plan.frames.size());
    const int scene = plan.frames[static_cast<std::size_t>(i)].scene;
    // With a segment 100-200 whose frames are all wanted whole: frame 0 runs one pixel as the
    // first played, 1 to 98 only the idle call unless a scene keeps state or ends there, 99 one
    // pixel as the frame before 100; frames from 200 on are skipped.
    const bool first_unseen = i == 0 || shown(plan, segment, i - 1);
    const bool last_of_scene = i + 1 >= size || plan.frames[static_cast<std::size_t>(i) + 1].scene != scene;
    const bool before_shown = shown(plan, segment, i + 1);
    if (display_keeps_state(scene) || last_of_scene || before_shown || first_unseen) {
        return schedule::Draw::one_pixel;
    }
    return schedule::Draw::idle_only;
}

}  // namespace capture
