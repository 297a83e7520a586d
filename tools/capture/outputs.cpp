/*
 * Turns the user's output names into absolute paths kept beside the names as given, makes and
 * tests the output folders, and begins the storyboard and video files before any drawing, so a bad
 * output is reported at once. Later calls build the segment file names inside the working folder,
 * the line that sums up the video, and the storyboard, which is written through the file begun
 * here.
 */
#include "tools/capture/outputs.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/capture/messages.h"

namespace fs = std::filesystem;

namespace capture {

// An empty name stays empty in `real`, which the callers read as "not asked for"; any other name
// is made absolute now, so later changes of the current folder do not move it.
static OutputPath output_path(const std::string& given)
{
    OutputPath path;
    path.shown = given;
    if (!given.empty()) {
        path.real = fs::absolute(given);
    }
    return path;
}

static bool prepare_folder(const OutputPath& dir)
{
    if (dir.real.empty()) {
        return true;
    }
    std::error_code failure;
    std::string error;
    // create_directories returns false both when the folder already exists and when it fails, so
    // only a set error code counts as failure.
    if (!fs::create_directories(dir.real, failure) && failure) {
        say("cannot make the folder " + dir.shown + ": " + failure.message());
        return false;
    }
    if (!check_folder_writable(dir.real.string(), dir.shown, error)) {
        say(error);
        return false;
    }
    return true;
}

bool prepare_outputs(Session& s)
{
    const Options& o = s.options;
    // The frame folder is prepared only when stills were asked for; otherwise its empty path makes
    // prepare_folder do nothing.
    s.frame_dir = output_path(o.frame_times.empty() ? "" : o.frame_dir);
    s.sequence_dir = output_path(o.sequence_dir);
    s.storyboard = output_path(o.storyboard_path);
    s.video_path = output_path(o.video_path);
    if (!prepare_folder(s.frame_dir) || !prepare_folder(s.sequence_dir)) {
        return false;
    }
    // A segment process stops here: it begins neither the storyboard nor the video file.
    if (s.is_segment) {
        return true;
    }
    std::string error;
    // The video is begun only if the storyboard was. If the video then fails, the storyboard's
    // temporary is abandoned so that nothing is left behind.
    if ((!s.storyboard.real.empty() &&
         !begin_file(s.storyboard.real.string(), s.storyboard.shown, s.storyboard_file, error)) ||
        (!s.video_path.real.empty() && !begin_file(s.video_path.real.string(), s.video_path.shown, s.video_file, error))) {
        say(error);
        abandon_file(s.storyboard_file);
        return false;
    }
    return true;
}

std::string numbered(const char* pattern, unsigned long number)
{
    char name[64];
    // snprintf cuts names longer than 63 characters; for example, "cell-%04lu.png" with 7 gives
    // "cell-0007.png".
    std::snprintf(name, sizeof name, pattern, number);
    return name;
}

std::string cell_file(const Session& s, int cell)
{
    return (fs::path(s.options.segment_dir) / numbered("cell-%04lu.png", static_cast<unsigned long>(cell))).string();
}

std::string segment_video(const Session& s, long first)
{
    // The first frame is padded to nine digits, so the names sort in frame order: 1200 gives
    // "segment-000001200.mp4", or ".mkv" when the output is lossless.
    return (fs::path(s.options.segment_dir) /
            numbered(s.options.lossless ? "segment-%09lu.mkv" : "segment-%09lu.mp4", static_cast<unsigned long>(first)))
        .string();
}

std::string video_summary(const Session& s)
{
    const Options& o = s.options;
    return "wrote " + s.video_path.shown + "  " + std::to_string(o.width) + "x" + std::to_string(o.height) + ", " +
           std::to_string(o.fps) + " fps, " +
           format_time(schedule::frame_time_ms(static_cast<std::uint64_t>(s.plan.range_frames), o.fps)) +
           (o.lossless ? ", lossless" : "") + s.video_note;
}

void write_storyboard(Session& s)
{
    std::string warning;
    std::string error;
    const Picture sheet = compose_storyboard(s.board, s.options.board_columns, board_font, warning);
    if (!warning.empty()) {
        say(warning);
    }
    std::vector<std::uint8_t> bytes;
    // Each step runs only if the one before it succeeded, and whichever step failed has set
    // `error`.
    if (encode_png(sheet, bytes, error) && fill_file(s.storyboard_file, bytes.data(), bytes.size(), error) &&
        commit_file(s.storyboard_file, error)) {
        std::printf("wrote %s  %zu frames\n", s.storyboard.shown.c_str(), s.board.size());
    } else {
        say(error);
        s.status = 1;
    }
}

}  // namespace capture
