// One capture as every part of it sees it: what was asked, the plan, the
// size the show is drawn at, and where each output goes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/capture/options.h"
#include "tools/capture/output_file.h"
#include "tools/capture/plan.h"
#include "tools/capture/storyboard.h"
#include "tools/capture/video.h"

namespace capture {

// An output as the user named it, and where it really goes (made absolute
// once, so that every process of the capture means the same file).
struct OutputPath {
    std::string shown;
    std::filesystem::path real;
};

struct Session {
    Options options;
    Plan plan;
    bool is_segment = false;   // started by a capture in segments
    int drawn_width = 0;       // the show's frames; with --fit pad, inside
    int drawn_height = 0;      // the output frames of options.width x height
    OutputPath frame_dir, sequence_dir, storyboard, video_path;
    PendingFile storyboard_file, video_file;
    VideoSettings video_settings;
    std::string video_note;    // ", silent", ", music from 0409.ogg"
    int thumb_height = 0;
    std::vector<BoardCell> board;
    int status = 0;
    // A part of a video drawn on many machines (part.h): its stretch, the
    // CPU seconds of the start-up and of the frames before its own, the
    // show folder's checksum.
    bool is_part = false;
    Segment part;
    double start_up_cpu_seconds = 0.0;
    double lead_in_cpu_seconds = 0.0;
    std::string show_checksum;
};

}  // namespace capture
