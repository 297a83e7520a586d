// The show's music: one track composed on the show's timeline, its sections
// changing with the scenes, silent from the end of the credits' fade.
#pragma once

#include "runtime/show_table.h"
#include "tools/make_assets/synth.h"

namespace assets {

// Seconds: a little longer than the show, so it never loops before the end.
const double music_length = 226.0;
// Where the scenes change, in seconds of the show.
struct SceneStarts {
    double seconds[scene_count];
};
constexpr SceneStarts scene_starts_of_show()
{
    SceneStarts starts{};
    for (int scene = 0; scene < scene_count; ++scene) {
        starts.seconds[scene] = show_timeline.scenes[scene].start / 1000.0;
    }
    return starts;
}
constexpr SceneStarts scene_starts = scene_starts_of_show();
constexpr double fade_start = credits_hold_end / 1000.0;   // the credits fade to black here ...
constexpr double fade_end = credits_fade_end / 1000.0;     // ... and the music with them
const float peak_level = 0.89f;    // about -1 dBFS, headroom for the encoder

synth::Stereo compose_music();

}  // namespace assets
