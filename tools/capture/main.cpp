// ostrel-capture: the show drawn offline on a virtual clock, frame by frame
// at exact times however slowly, and written as stills, a PNG sequence, a
// storyboard or a video with the music. It is a second host of the show's
// own code: the same start-up, frame driver and scenes as the program, on an
// offscreen GL context instead of a window.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/player.h"
#include "runtime/show_table.h"
#include "tools/capture/options.h"
#include "tools/capture/picture.h"
#include "tools/capture/plan.h"
#include "tools/capture/progress.h"
#include "tools/capture/show_folder.h"
#include "tools/capture/storyboard.h"
#include "tools/capture/video.h"

namespace fs = std::filesystem;
using namespace capture;

namespace {

// An output as the user named it, and where it really goes (made absolute
// before the capture moves into the show folder).
struct OutputPath {
    std::string shown;
    fs::path real;
};

// Everything one capture holds; it outlives the show's exit, whose clean-up
// finishes the outputs.
struct Capture {
    Options options;
    Plan plan;
    std::size_t next_planned = 0;   // the planned frame the player plays next
    const PlannedFrame* current = nullptr;
    OutputPath frame_dir, sequence_dir, storyboard, video_path;
    VideoPipe video;
    bool video_open = false;
    std::string video_note;
    int thumb_height = 0;
    std::vector<BoardCell> board;
    long sequence_written = 0;
    Progress progress;
    bool finished = false;
    int status = 0;
};

Capture run;

OutputPath output_path(const std::string& given)
{
    OutputPath path;
    path.shown = given;
    if (!given.empty()) {
        path.real = fs::absolute(given);
    }
    return path;
}

void say(const std::string& message)
{
    std::fprintf(stderr, "ostrel-capture: %s\n", message.c_str());
}

// Ends the capture from inside the frame loop; the exit's clean-up still
// finishes whatever can be finished.
[[noreturn]] void fail(const std::string& message)
{
    if (run.progress.bar) {
        std::fprintf(stderr, "\n");
    }
    say(message);
    run.status = 1;
    std::exit(1);
}

std::string numbered(const char* pattern, unsigned long number)
{
    char name[64];
    std::snprintf(name, sizeof name, pattern, number);
    return name;
}

void write_still(const Picture& frame, std::uint32_t time_ms, const char* scene)
{
    const std::string name = numbered("at-%06lums.png", time_ms);
    std::string error;
    if (!write_png((run.frame_dir.real / name).string(), frame, error)) {
        fail(error);
    }
    const std::string shown = (fs::path(run.frame_dir.shown) / name).string();
    std::printf("wrote %s  %s  %s\n", shown.c_str(), format_time(time_ms).c_str(), scene);
    std::fflush(stdout);
}

// The player plays the plan's frames in the plan's order.
player::Draw choose_frame(const player::Frame& played)
{
    if (run.next_planned >= run.plan.frames.size() || run.plan.frames[run.next_planned].time_ms != played.time_ms) {
        fail("the player and the plan disagree at " + format_time(played.time_ms));
    }
    run.current = &run.plan.frames[run.next_planned++];
    return player::Draw::whole;
}

void keep_frame(const PlannedFrame& f)
{
    if (!f.still && f.range_index < 0 && f.board_cell < 0) {
        return;   // drawn for what comes after it, never seen
    }
    const Picture frame = picture_from_rgba(player::frame_pixels(), player::width(), player::height());
    const char* scene = scene_name(player::display_routine());
    std::string error;
    if (f.still) {
        write_still(frame, f.time_ms, scene);
    }
    if (f.range_index >= 0 && !run.sequence_dir.real.empty()) {
        const fs::path file = run.sequence_dir.real / numbered("frame-%06lu.png", static_cast<unsigned long>(f.range_index));
        if (!write_png(file.string(), frame, error)) {
            fail(error);
        }
        ++run.sequence_written;
    }
    if (f.range_index >= 0 && run.video_open && !write_video_frame(run.video, frame, error)) {
        fail(error);
    }
    if (f.board_cell >= 0) {
        BoardCell& cell = run.board[static_cast<std::size_t>(f.board_cell)];
        cell.thumb = shrink_picture(frame, board_thumb_width, run.thumb_height);
        cell.label = format_time(f.time_ms) + "  " + scene;
    }
}

// Called inside every buffer swap, with the finished frame in the back buffer.
void take_frame(const player::Frame& played)
{
    keep_frame(*run.current);
    progress_step(run.progress, played.time_ms);
}

// Closes the video, lays out the storyboard and reports; runs once, either
// after the last frame or in the exit's clean-up when the show ends itself.
void finish()
{
    if (run.finished) {
        return;
    }
    run.finished = true;
    const std::string summary = progress_end(run.progress);
    std::string error;
    if (run.video_open) {
        run.video_open = false;
        if (finish_video(run.video, error)) {
            std::printf("wrote %s  %dx%d, %d fps, %s%s\n", run.video_path.shown.c_str(), run.options.width,
                        run.options.height, run.options.fps,
                        format_time(static_cast<std::uint32_t>(run.plan.range_frames * 1000 / run.options.fps)).c_str(),
                        run.video_note.c_str());
        } else {
            say(error);
            run.status = 1;
        }
    }
    if (!run.sequence_dir.real.empty() && run.status == 0) {
        std::printf("wrote %ld frames to %s\n", run.sequence_written, run.sequence_dir.shown.c_str());
    }
    if (!run.storyboard.real.empty() && run.status == 0) {
        std::string warning;
        const Picture sheet = compose_storyboard(run.board, run.options.board_columns, board_font, warning);
        if (!warning.empty()) {
            say(warning);
        }
        if (write_png(run.storyboard.real.string(), sheet, error)) {
            std::printf("wrote %s  %zu frames\n", run.storyboard.shown.c_str(), run.board.size());
        } else {
            say(error);
            run.status = 1;
        }
    }
    std::fflush(stdout);   // the files written, then the summary, in order
    if (!run.options.quiet) {
        say(summary);
    }
    std::fflush(nullptr);
}

// The outro ends the process with exit(0) once the show is over, as it ends
// the program; the capture finishes its files first.
void finish_at_exit()
{
    finish();
    if (run.status != 0) {
        std::_Exit(run.status);
    }
}

bool prepare_outputs()
{
    const Options& o = run.options;
    run.frame_dir = output_path(o.frame_times.empty() ? "" : o.frame_dir);
    run.sequence_dir = output_path(o.sequence_dir);
    run.storyboard = output_path(o.storyboard_path);
    run.video_path = output_path(o.video_path);
    std::error_code failure;
    for (const OutputPath* dir : {&run.frame_dir, &run.sequence_dir}) {
        if (!dir->real.empty() && !fs::create_directories(dir->real, failure) && failure) {
            say("cannot make the folder " + dir->shown + ": " + failure.message());
            return false;
        }
    }
    return true;
}

// The sound track: --music as given (from where the capture was started),
// else the program's own file from the show folder, like the images; with
// neither the video is silent. Called in the show folder.
void choose_music(VideoSettings& settings, const std::string& given_music)
{
    const Options& o = run.options;
    if (o.silent) {
        run.video_note = ", silent";
    } else if (!given_music.empty()) {
        settings.music = given_music;
        run.video_note = ", music from " + o.music_path;
    } else if (access(music_file, R_OK) == 0) {
        settings.music = fs::absolute(music_file).string();
        run.video_note = std::string(", music from ") + music_file;
    } else {
        say(std::string("no ") + music_file + " in the show folder, so the video is silent");
        run.video_note = ", silent";
    }
}

bool open_video(const std::string& given_music)
{
    const Options& o = run.options;
    VideoSettings settings;
    settings.path = run.video_path.real.string();
    settings.width = o.width;
    settings.height = o.height;
    settings.fps = o.fps;
    settings.from_ms = o.from_ms;
    settings.frames = run.plan.range_frames;
    choose_music(settings, given_music);
    std::string error;
    if (!start_video(settings, run.video, error)) {
        say(error);
        return false;
    }
    run.video_open = true;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string error;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!parse_options(arguments, run.options, error)) {
        say(error);
        std::fprintf(stderr, "Try 'ostrel-capture --help'.\n");
        return 2;
    }
    Options& o = run.options;
    if (o.help) {
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("ostrel-capture %s\n", OSTREL_VERSION);
        return 0;
    }
    if (!make_plan(o, run.plan, error)) {
        say(error);
        return 2;
    }
    std::string given_music;
    if (!o.video_path.empty() && !o.silent && !o.music_path.empty()) {
        if (access(o.music_path.c_str(), R_OK) != 0) {
            say("cannot read the music " + o.music_path);
            return 2;
        }
        given_music = fs::absolute(o.music_path).string();
    }
    // Without -C: here, else the installed show; never a blank show by mistake.
    if (o.show_dir.empty() && !find_show_folder(o.show_dir, error)) {
        say(error);
        return 1;
    }
    if (!prepare_outputs()) {
        return 1;
    }
    player::Settings settings;
    settings.width = o.width;
    settings.height = o.height;
    settings.fps = o.fps;
    settings.show_dir = o.show_dir;
    settings.last_frame = run.plan.last_grid_frame;
    settings.moments = run.plan.moments;
    if (!player::open(settings, error)) {
        say(error);
        return 1;
    }
    // The program's own start-up: render state, images (and their messages),
    // callbacks, and the zero of the clock.
    player::start();

    signal(SIGPIPE, SIG_IGN);   // a dead ffmpeg shows as a failed write
    if (!o.video_path.empty() && !open_video(given_music)) {
        return 1;
    }
    run.thumb_height = board_thumb_height(o.width, o.height);
    run.board.resize(o.storyboard_path.empty() ? 0 : static_cast<std::size_t>(o.board_frames));
    std::atexit(finish_at_exit);

    progress_begin(run.progress, static_cast<long>(run.plan.frames.size()), !o.quiet && isatty(STDERR_FILENO));
    player::play(settings, take_frame, choose_frame);
    finish();
    return run.status;
}
