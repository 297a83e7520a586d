// The video: raw frames piped to an ffmpeg process, which encodes them as
// H.264 in an MP4 with the music as its sound track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/capture/picture.h"

namespace capture {

struct VideoSettings {
    std::string path;
    std::string music;         // empty: silent
    int width = 0;
    int height = 0;
    int fps = 0;
    std::uint32_t from_ms = 0;  // where in the show the video starts
    long frames = 0;            // how many frames it will hold
};

struct VideoPipe {
    int pid = -1;
    int fd = -1;
};

// The ffmpeg command line: the music starts over when it runs out (as the
// program loops it), starts where the video starts in the show, and is cut
// at the video's length.
std::vector<std::string> ffmpeg_command(const VideoSettings& settings);

bool start_video(const VideoSettings& settings, VideoPipe& video, std::string& error);
bool write_video_frame(VideoPipe& video, const Picture& frame, std::string& error);
// Closes the pipe and waits for ffmpeg to finish the file.
bool finish_video(VideoPipe& video, std::string& error);

}  // namespace capture
