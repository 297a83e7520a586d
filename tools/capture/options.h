// The command line of ostrel-capture: what to write, which stretch of the
// show, at what size and frame rate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/player.h"
#include "tools/cli/cli.h"

namespace capture {

struct Options {
    // Outputs; any combination, all fed from one pass over the show.
    std::vector<std::uint32_t> frame_times;   // --frame, in the order given
    std::string frame_dir = ".";
    std::string sequence_dir;
    std::string storyboard_path;
    int board_frames = 24;
    int board_columns = 6;
    std::string video_path;
    std::string music_path;   // empty: "0409.ogg" in the show folder
    bool silent = false;

    // The range that the sequence, storyboard and video cover: [from, to).
    std::uint32_t from_ms = 0;
    std::uint32_t to_ms = player::show_length_ms;

    int width = 640;   // 4:3, the shape of the projection
    int height = 480;
    int fps = 60;

    std::string show_dir;   // empty: the current directory
    bool quiet = false;
    bool help = false;
    bool version = false;
};

// Parses the arguments after the program name. On a mistake, returns false
// with a message that names the argument.
bool parse_options(const std::vector<std::string>& arguments, Options& options, std::string& error);

// "6", "6.5s", "6500ms", "1:30", "1:30.25" or "end", to whole milliseconds.
bool parse_time(const std::string& text, std::uint32_t& ms);

// m:ss.mmm
std::string format_time(std::uint32_t ms);

std::string usage_text();

}  // namespace capture
