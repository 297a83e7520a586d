/*
 * Names the scene that drew a frame: a linear search of a table pairing each display routine with
 * its name, and a count of how many scene end times a show time has passed, which gives its place
 * in the timeline.
 */
#include "tools/capture/scene_names.h"

#include "runtime/demo_state.h"
#include "scenes/scenes.h"

namespace capture {

struct SceneName {
    void (*routine)();
    const char* name;
};

static const SceneName scene_names[] = {
    {scene_intro, "intro"},
    {scene_tunnel_a, "tunnel A"},
    {scene_spinning_cube, "spinning cube"},
    {scene_cube_lattice, "cube lattice"},
    {scene_puzzle, "sliding puzzle"},
    {scene_tunnel_b, "tunnel B"},
    {scene_blobs, "blobs"},
    {scene_outro, "outro"},
};

const char* scene_name(void (*display_routine)())
{
    for (const SceneName& s : scene_names) {
        if (s.routine == display_routine) {
            return s.name;
        }
    }
    return "?";
}

int scene_at(std::uint32_t ms)
{
    // Each window is closed at its end: a time on a boundary is the earlier scene's.
    static const float ends[] = {intro_end, tunnel_a_end, spinning_cube_end, cube_lattice_end,
                                 puzzle_end, tunnel_b_end, blobs_end};
    const float t = static_cast<float>(ms);
    // Seven ends give eight places: a time past every end counts to 7, the outro.
    int scene = 0;
    for (float end : ends) {
        if (t > end) {
            ++scene;
        }
    }
    return scene;
}

}  // namespace capture
