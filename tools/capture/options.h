// The command line of ostrel-capture: what to write, which stretch of the
// show, at what size and frame rate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/frame_schedule.h"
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
    int quality = 18;          // x264's constant rate factor: lower is better and larger
    std::string preset = "veryfast";
    bool lossless = false;     // FFV1 in Matroska instead of H.264

    // The range that the sequence, storyboard and video cover: [from, to).
    std::uint32_t from_ms = 0;
    std::uint32_t to_ms = schedule::show_length_ms;

    int width = 640;   // 4:3, the shape of the projection
    int height = 480;
    bool fit_pad = false;   // a frame of another shape: the 4:3 picture between black bars
    int fps = 60;

    int jobs = 0;           // processes drawing segments at once; 0: one per core
    // Set only in the processes a capture in segments starts: this one
    // draws the plan's frames [first, end) and writes what they show into
    // the parent's working folder `segment_dir`, its encoder using
    // `segment_threads` threads (its share of the cores).
    long segment_first = -1;
    long segment_end = -1;
    int segment_threads = 0;
    std::string segment_dir;

    // Drawing on many machines: --part K/N draws the K-th (from 0) of the N
    // stretches --jobs N would cut into a video file with its manifest;
    // --join checks and joins the parts (files or folders of them).
    int part_index = -1;
    int part_count = 0;
    std::vector<std::string> join_paths;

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

// The size the show is drawn at: the frame itself, or with --fit pad the
// largest 4:3 picture inside it, its margins even where they can be so the
// bars split evenly.
void drawn_size(const Options& options, int& width, int& height);

std::string usage_text();

}  // namespace capture
