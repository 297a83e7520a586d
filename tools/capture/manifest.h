// The small text file beside each part of a video drawn on many machines:
// what the part holds and everything that must agree between the parts
// before they may be joined (the program's version, every option that
// changes the pixels or the encoding, the show's files), and the size and
// checksum of the part's file, so a file cut short or replaced is known.
#pragma once

#include <cstdint>
#include <string>

namespace capture {

struct Manifest {
    std::string version;
    int part = 0;            // K of N, from 0
    int parts = 0;
    long first = 0;          // the part's frames of the whole range, [first, end)
    long end = 0;
    std::uint32_t from_ms = 0;   // the whole range
    std::uint32_t to_ms = 0;
    long range_frames = 0;
    std::string size;        // "640x480"
    std::string fit;         // "stretch" or "pad"
    int fps = 0;
    std::string encoding;    // "ffv1" or "h264 veryfast 18"
    std::string show;        // the show folder's checksum
    std::string file;        // the part's video, beside the manifest
    std::uint64_t file_bytes = 0;
    std::string file_checksum;   // CRC-32, eight hex digits
    // What it cost, for the join's summary: CPU seconds of the whole
    // process (ffmpeg included), of the frames before its own, and of the
    // start-up before them (the context, the images).
    double cpu_seconds = 0.0;
    double lead_in_seconds = 0.0;
    double start_up_seconds = 0.0;
    std::string host;
};

// The manifest's name for a part's video: beside it, the name and ".manifest".
std::string manifest_path(const std::string& video);

std::string format_manifest(const Manifest& manifest);
// False, with what is wrong ("line 3: ..."), if the text is not a manifest.
bool parse_manifest(const std::string& text, Manifest& manifest, std::string& error);

// The CRC-32 of a file's bytes, in hex, and their count; false with the
// reason if it cannot be read. (zlib's, which every build of the capture
// links through libpng: enough to tell a file cut short, replaced or
// corrupted, which is all the parts need.)
bool file_checksum(const std::string& path, std::string& hex, std::uint64_t& bytes, std::string& error);

// One checksum over the show's images and music in the folder (each named,
// an absent one counted as absent): parts drawn from different art differ.
std::string show_checksum(const std::string& folder);

}  // namespace capture
