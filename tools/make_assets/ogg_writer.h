// Ogg Vorbis encoding with libvorbisenc.
#pragma once

#include "tools/make_assets/synth.h"

#include <string>

namespace assets {

const float vorbis_quality = -0.1f;   // the lowest setting: about 1.3 MB for the show
// A fixed stream serial number: the same file, byte for byte, every run.
const int ogg_serial = 0x0409;

bool write_ogg(const std::string& path, const synth::Stereo& music, std::string& error);

}  // namespace assets
