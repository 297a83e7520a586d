// The show's music: one track composed on the show's timeline, its sections
// changing with the scenes, silent from the end of the credits' fade.
#pragma once

#include "tools/make_assets/synth.h"

namespace assets {

// Seconds: a little longer than the show, so it never loops before the end.
const double music_length = 226.0;
// Where the scenes change, in seconds of the show.
const double scene_starts[] = {0.0, 13.0, 52.0, 84.5, 115.0, 136.0, 168.6, 205.0};
const double fade_start = 212.0;   // the credits fade to black here ...
const double fade_end = 217.0;     // ... and the music with them
const float peak_level = 0.89f;    // about -1 dBFS, headroom for the encoder

synth::Stereo compose_music();

}  // namespace assets
