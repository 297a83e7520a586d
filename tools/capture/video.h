// The video: raw frames piped to an ffmpeg process, which encodes them as
// H.264 in an MP4 (or losslessly as FFV1 in Matroska) with the music as its
// sound track. A capture drawn in segments encodes each segment on its own
// and joins them without encoding the pictures again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace capture {

constexpr int default_quality = 18;                    // x264's constant rate factor
constexpr const char* default_preset = "veryfast";

struct Encoding {
    int quality = default_quality;
    std::string preset = default_preset;
    bool lossless = false;
    int threads = 0;            // the encoder's threads; 0: ffmpeg's choice, one and a half per core
};

struct VideoSettings {
    std::string path;
    std::string music;          // empty: silent
    int width = 0;              // the drawn frames
    int height = 0;
    int frame_width = 0;        // the video's frames: the drawn ones in the
    int frame_height = 0;       // middle of black bars, when larger
    int fps = 0;
    std::uint32_t from_ms = 0;  // where in the show the video starts
    long frames = 0;            // how many frames it will hold
    Encoding encoding;
};

struct VideoPipe {
    int pid = -1;
    int fd = -1;
    int said = -1;   // an in-memory file holding what ffmpeg says
    double encoder_seconds = 0.0;   // ffmpeg's CPU time, once it has finished
};

// The ffmpeg command line: the frames come in as the framebuffer holds them
// (BGRA); the music starts over when it runs out (as the program loops it),
// starts where the video starts in the show, and is cut at the video's
// length.
std::vector<std::string> ffmpeg_command(const VideoSettings& settings);

// Joins segment files (same encoding, in order) into settings.path, adding
// the music, without encoding the pictures again.
std::vector<std::string> join_command(const VideoSettings& settings, const std::string& segment_list);

// What ffmpeg said on its standard error, as one line: its first line, and
// how many more it said (one odd file can make it say the same thing
// hundreds of times). Empty if it said nothing.
std::string ffmpeg_said(const std::string& text);

// Whether ffmpeg can be run, looked up in PATH as it will be started: asked
// once, before anything is drawn. False with the message.
bool find_ffmpeg(std::string& error);

bool start_video(const VideoSettings& settings, VideoPipe& video, std::string& error);
// One frame as GL reads it: BGRA rows, bottom row first. The rows go to
// ffmpeg top row first, straight from the buffer.
bool write_video_frame(VideoPipe& video, const std::vector<std::uint8_t>& bgra_bottom_up, int width, int height,
                       std::string& error);
// Closes the pipe and waits for ffmpeg to finish the file.
bool finish_video(VideoPipe& video, std::string& error);
// Runs ffmpeg with the given command to its end.
bool run_ffmpeg(const std::vector<std::string>& command, std::string& error);

}  // namespace capture
