#include "tools/capture/scene_names.h"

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

}  // namespace capture
