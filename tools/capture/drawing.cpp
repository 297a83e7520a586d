#include "tools/capture/drawing.h"

#include <GL/gl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "hosts/headless/player.h"
#include "runtime/show_table.h"
#include "tools/capture/lead_in.h"
#include "tools/capture/messages.h"
#include "tools/capture/outputs.h"
#include "tools/capture/part.h"
#include "tools/capture/picture.h"
#include "tools/capture/progress.h"
#include "tools/capture/signals.h"
#include "tools/capture/sound_track.h"

namespace fs = std::filesystem;

namespace capture {

namespace {

const int progress_fd = 3;   // a segment's frames, one byte each, to its parent

using Clock = std::chrono::steady_clock;

// What one process holds while it draws; it outlives the show's exit,
// whose clean-up finishes the outputs.
struct Drawing {
    Session* session = nullptr;
    Segment segment;
    const PlannedFrame* current = nullptr;
    long next_planned = 0;
    bool last_whole = false;
    VideoPipe video;
    bool video_open = false;
    long sequence_written = 0;
    std::vector<std::uint8_t> pixels;   // the last frame read, BGRA bottom row first
    Picture picture;
    Progress progress;
    // Where a frame's time goes (seconds over the run): drawing is what the
    // player takes beside the other three.
    Clock::time_point play_started;
    double played = 0.0, readback = 0.0, pictures = 0.0, to_encoder = 0.0;
    bool finished = false;
};

Drawing here;

double seconds_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Ends the capture from inside the frame loop; the exit's clean-up still
// finishes whatever can be finished.
[[noreturn]] void fail(const std::string& message)
{
    if (here.progress.bar) {
        std::fprintf(stderr, "\n");
    }
    say(message);
    here.session->status = 1;
    std::exit(1);
}

// The picture as the user gets it: padded to the output frame with --fit pad.
const Picture& output_picture(Picture& padded)
{
    const Session& s = *here.session;
    if (s.drawn_width == s.options.width && s.drawn_height == s.options.height) {
        return here.picture;
    }
    padded = pad_picture(here.picture, s.options.width, s.options.height);
    return padded;
}

void write_still(const Picture& frame, std::uint32_t time_ms, const char* scene)
{
    const OutputPath& dir = here.session->frame_dir;
    const std::string name = numbered("at-%06lums.png", time_ms);
    const std::string shown = (fs::path(dir.shown) / name).string();
    std::string error;
    if (!write_png((dir.real / name).string(), frame, error, shown)) {
        fail(error);
    }
    std::printf("wrote %s  %s  %s\n", shown.c_str(), format_time(time_ms).c_str(), scene);
    std::fflush(stdout);
}

void write_sequence_picture(const Picture& frame, long index)
{
    const OutputPath& dir = here.session->sequence_dir;
    const std::string name = numbered("frame-%06lu.png", static_cast<unsigned long>(index));
    std::string error;
    if (!write_png((dir.real / name).string(), frame, error, (fs::path(dir.shown) / name).string())) {
        fail(error);
    }
    ++here.sequence_written;
}

void keep_board_cell(const Picture& frame, const PlannedFrame& f, const char* scene)
{
    Session& s = *here.session;
    BoardCell& cell = s.board[static_cast<std::size_t>(f.board_cell)];
    cell.thumb = shrink_picture(frame, board_thumb_width, s.thumb_height);
    cell.label = format_time(f.time_ms) + "  " + scene;
    if (!s.is_segment) {
        return;
    }
    // The parent lays out the sheet: the cell and its label go to it.
    std::ofstream(s.options.segment_dir + "/labels", std::ios::app) << f.board_cell << '\t' << cell.label << '\n';
    std::string error;
    if (!write_png(cell_file(s, f.board_cell), cell.thumb, error)) {
        fail(error);
    }
}

// The pictures a whole frame becomes, beside the video.
void make_pictures(const PlannedFrame& f)
{
    const auto start = Clock::now();
    const Session& s = *here.session;
    picture_from_bgra_bottom_up(here.pixels, s.drawn_width, s.drawn_height, here.picture);
    Picture padded;
    const Picture& frame = output_picture(padded);
    const char* scene = scene_name(player::display_routine());
    if (f.still) {
        write_still(frame, f.time_ms, scene);
    }
    if (f.range_index >= 0 && !s.sequence_dir.real.empty()) {
        write_sequence_picture(frame, f.range_index);
    }
    if (f.board_cell >= 0) {
        keep_board_cell(frame, f, scene);
    }
    here.pictures += seconds_between(start, Clock::now());
}

// Called inside the buffer swap of every frame drawn whole, with the
// finished frame in the back buffer.
void take_frame(const schedule::Frame&)
{
    const PlannedFrame& f = *here.current;
    const Session& s = *here.session;
    // The rasteriser works behind the show's calls: let it finish first, so
    // that its time counts as drawing and the readback's as reading.
    glFinish();
    const auto start = Clock::now();
    player::frame_bgra(here.pixels);
    const auto read = Clock::now();
    here.readback += seconds_between(start, read);
    std::string error;
    if (f.range_index >= 0 && here.video_open &&
        !write_video_frame(here.video, here.pixels, s.drawn_width, s.drawn_height, error)) {
        // ffmpeg stopped taking frames: why is in what it said as it ended.
        here.video_open = false;
        finish_video(here.video, error);
        fail("cannot write " + s.video_path.shown + ": " + error);
    }
    here.to_encoder += seconds_between(read, Clock::now());
    if (f.still || f.board_cell >= 0 || (f.range_index >= 0 && !s.sequence_dir.real.empty())) {
        make_pictures(f);
    }
}

std::string where_the_time_went()
{
    const double others = here.readback + here.pictures + here.to_encoder;
    char text[256];
    std::snprintf(text, sizeof text,
                  "drawing %.1f s, reading frames back %.2f s, making pictures %.1f s, waiting for ffmpeg %.1f s; "
                  "ffmpeg's own CPU time %.1f s",
                  std::max(0.0, here.played - others), here.readback, here.pictures, here.to_encoder,
                  here.video.encoder_seconds);
    return text;
}

void finish_video_here()
{
    Session& s = *here.session;
    here.video_open = false;
    std::string error;
    if (!finish_video(here.video, error)) {
        say("cannot write " + s.video_path.shown + ": " + error);
        s.status = 1;
    } else if (s.is_part && s.status == 0) {
        if (!finish_part(s, error)) {
            say(error);
            s.status = 1;
        }
    } else if (!s.is_segment && s.status == 0) {
        if (commit_file(s.video_file, error)) {
            std::printf("%s\n", video_summary(s).c_str());
        } else {
            say(error);
            s.status = 1;
        }
    }
}

// Closes the video, lays out the storyboard and reports; runs once, either
// after the last frame or in the exit's clean-up when the show ends itself.
void finish()
{
    if (here.finished) {
        return;
    }
    here.finished = true;
    Session& s = *here.session;
    here.played = seconds_between(here.play_started, Clock::now());
    const std::string summary = progress_end(here.progress);
    if (here.video_open) {
        finish_video_here();
    }
    if (s.is_segment) {
        return;
    }
    if (!s.sequence_dir.real.empty() && s.status == 0) {
        std::printf("wrote %ld frames to %s\n", here.sequence_written, s.sequence_dir.shown.c_str());
    }
    if (!s.storyboard.real.empty() && s.status == 0) {
        write_storyboard(s);
    }
    abandon_file(s.video_file);   // left only by a failure
    abandon_file(s.storyboard_file);
    std::fflush(stdout);   // the files written, then the summary, in order
    if (!s.options.quiet) {
        say(summary);
        say(where_the_time_went());
    }
    std::fflush(nullptr);
}

// The outro ends the process with exit(0) once the show is over, as it ends
// the program; the capture finishes its files first.
void finish_at_exit()
{
    finish();
    if (here.session->status != 0) {
        clean_up_at_exit();
        std::_Exit(here.session->status);
    }
}

bool open_video()
{
    const Session& s = *here.session;
    VideoSettings settings = s.video_settings;
    if (s.is_segment || s.is_part) {
        settings.path = s.is_part ? settings.path : segment_video(s, here.segment.first);
        settings.music.clear();
        settings.frames = 0;
        for (long i = here.segment.first; i < here.segment.end; ++i) {
            settings.frames += s.plan.frames[static_cast<std::size_t>(i)].range_index >= 0 ? 1 : 0;
        }
        if (settings.frames == 0) {
            return true;
        }
    }
    std::string error;
    if (!start_video(settings, here.video, error)) {
        say(error);
        return false;
    }
    here.video_open = true;
    return true;
}

// The frame the player has just played, counted for the progress and told
// to the parent of a segment.
void count_frame(const PlannedFrame& frame, bool whole)
{
    const int kind = frame_kind(frame.scene, whole);
    progress_step(here.progress, 0, kind, frame.time_ms);
    if (here.session->is_segment) {
        const char token = static_cast<char>(kind);
        if (write(progress_fd, &token, 1) != 1) {
            fail("lost the capture that started this segment");
        }
    }
}

// The player plays the plan's frames in the plan's order: whole where this
// process wants a picture, otherwise only as much as carries the show's
// state on (lead_in.h); after its segment not at all.
schedule::Draw choose_frame(const schedule::Frame&)
{
    if (here.current != nullptr) {
        count_frame(*here.current, here.last_whole);
    }
    const long i = here.next_planned++;
    // After the segment nothing is played; before it, no moment off the
    // grid, whose extra idle call would put the segment a step ahead.
    if (i >= here.segment.end ||
        (i < here.segment.first && here.session->plan.frames[static_cast<std::size_t>(i)].off_grid)) {
        here.current = nullptr;
        return schedule::Draw::skip;
    }
    // The plan was made by walking the same schedule (schedule::for_each_frame)
    // with the same last grid frame and moments: its i-th frame is the one
    // played now.
    const PlannedFrame& planned = here.session->plan.frames[static_cast<std::size_t>(i)];
    if (i == 0) {
        here.session->start_up_cpu_seconds = cpu_seconds(false);
    }
    if (i == here.segment.first) {
        here.session->lead_in_cpu_seconds = cpu_seconds(false) - here.session->start_up_cpu_seconds;
    }
    here.current = &planned;
    here.last_whole = i >= here.segment.first && planned.whole();
    return frame_draw(here.session->plan, here.segment, i);
}

player::PlaySettings play_settings(const Session& s)
{
    player::PlaySettings settings;
    settings.fps = s.options.fps;
    settings.last_frame = s.plan.last_grid_frame;
    settings.moments = s.plan.moments;
    return settings;
}

}  // namespace

int draw_here(Session& s, const Segment& segment, const std::string& music)
{
    here.session = &s;
    here.segment = segment;
    if (s.is_segment) {
        // The progress pipe is this process's alone: an ffmpeg holding it
        // open would keep the parent from hearing that this one ended.
        fcntl(progress_fd, F_SETFD, FD_CLOEXEC);
    }
    player::OpenSettings surface;
    surface.width = s.drawn_width;
    surface.height = s.drawn_height;
    surface.show_dir = s.options.show_dir;
    const player::PlaySettings settings = play_settings(s);
    std::string error;
    if (!player::open(surface, error)) {
        say(error);
        return 1;
    }
    // The program's own start-up: render state, images (and their messages),
    // callbacks, and the zero of the clock.
    player::start();

    settle_video(s, music);
    if (!s.options.video_path.empty() && !open_video()) {
        return 1;
    }
    s.thumb_height = board_thumb_height(s.options.width, s.options.height);
    s.board.resize(s.options.storyboard_path.empty() ? 0 : static_cast<std::size_t>(s.options.board_frames));
    std::atexit(finish_at_exit);

    progress_begin(here.progress, {kinds_in(s.plan, segment, true)}, !s.options.quiet && isatty(STDERR_FILENO));
    if (s.is_part && !s.options.quiet) {
        here.progress.label = "part " + std::to_string(s.options.part_index) + "/" + std::to_string(s.options.part_count);
        here.progress.lead_in = segment.first;
    }
    here.play_started = Clock::now();
    player::play(settings, take_frame, choose_frame);
    if (here.current != nullptr) {
        count_frame(*here.current, here.last_whole);
    }
    finish();
    return s.status;
}

}  // namespace capture
