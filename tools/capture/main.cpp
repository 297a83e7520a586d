// ostrel-capture: the show drawn offline on a virtual clock, frame by frame
// at exact times however slowly, and written as stills, a PNG sequence, a
// storyboard or a video with the music. It is a second host of the show's
// own code: the same start-up, frame driver and scenes as the program, on an
// offscreen GL context instead of a window.
//
// A frame depends on the ones before it only through the GL state the
// scenes leave and the animation values, never through their pixels (every
// frame starts with a clear). So a frame whose picture is not wanted still
// runs its idle call and display routine, exactly as in a full run, but
// into a one-pixel viewport: seeking costs little, and segments of the show
// can be drawn by processes side by side, each seeking to its first frame.
#include <GL/gl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/music_file.h"
#include "hosts/headless/player.h"
#include "runtime/show_table.h"
#include "tools/capture/options.h"
#include "tools/capture/output_file.h"
#include "tools/capture/picture.h"
#include "tools/capture/plan.h"
#include "tools/capture/progress.h"
#include "tools/capture/show_folder.h"
#include "tools/capture/storyboard.h"
#include "tools/capture/video.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace capture;

namespace {

const int progress_fd = 3;                       // a segment's frames, one byte each, to its parent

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
    Segment segment;            // the stretch of the plan this process draws
    bool is_segment = false;    // started by a capture in segments
    const PlannedFrame* current = nullptr;
    int drawn_width = 0;        // the show's frames; with --fit pad, inside
    int drawn_height = 0;       // the output frames of options.width x height
    OutputPath frame_dir, sequence_dir, storyboard, video_path;
    PendingFile storyboard_file, video_file;
    VideoSettings video_settings;
    VideoPipe video;
    bool video_open = false;
    std::string video_note;
    int thumb_height = 0;
    std::vector<BoardCell> board;
    long sequence_written = 0;
    std::vector<std::uint8_t> pixels;   // the last frame read, BGRA bottom row first
    Picture picture;
    Progress progress;
    // Where a frame's time goes (seconds over the run): drawing is what the
    // player takes beside the other three.
    std::chrono::steady_clock::time_point play_started;
    double played = 0.0, readback = 0.0, pictures = 0.0, to_encoder = 0.0;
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

// The picture as the user gets it: padded to the output frame with --fit pad.
const Picture& output_picture(Picture& padded)
{
    if (run.drawn_width == run.options.width && run.drawn_height == run.options.height) {
        return run.picture;
    }
    padded = pad_picture(run.picture, run.options.width, run.options.height);
    return padded;
}

void write_still(const Picture& frame, std::uint32_t time_ms, const char* scene)
{
    const std::string name = numbered("at-%06lums.png", time_ms);
    const std::string shown = (fs::path(run.frame_dir.shown) / name).string();
    std::string error;
    if (!write_png((run.frame_dir.real / name).string(), frame, error, shown)) {
        fail(error);
    }
    std::printf("wrote %s  %s  %s\n", shown.c_str(), format_time(time_ms).c_str(), scene);
    std::fflush(stdout);
}

std::string cell_file(int cell)
{
    return (fs::path(run.options.segment_dir) / numbered("cell-%04lu.png", static_cast<unsigned long>(cell))).string();
}

double seconds_between(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Called inside the buffer swap of every frame drawn whole, with the
// finished frame in the back buffer.
void take_frame(const schedule::Frame&)
{
    const PlannedFrame& f = *run.current;
    // The rasteriser works behind the show's calls: let it finish first, so
    // that its time counts as drawing and the readback's as reading.
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    player::frame_bgra(run.pixels);
    const auto read = std::chrono::steady_clock::now();
    run.readback += seconds_between(start, read);
    std::string error;
    if (f.range_index >= 0 && run.video_open &&
        !write_video_frame(run.video, run.pixels, run.drawn_width, run.drawn_height, error)) {
        fail(error);
    }
    const auto piped = std::chrono::steady_clock::now();
    run.to_encoder += seconds_between(read, piped);
    const bool needs_picture = f.still || f.board_cell >= 0 || (f.range_index >= 0 && !run.sequence_dir.real.empty());
    if (!needs_picture) {
        return;
    }
    struct Stopwatch {
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        ~Stopwatch() { run.pictures += seconds_between(start, std::chrono::steady_clock::now()); }
    } stopwatch;
    picture_from_bgra_bottom_up(run.pixels, run.drawn_width, run.drawn_height, run.picture);
    Picture padded;
    const Picture& frame = output_picture(padded);
    const char* scene = scene_name(player::display_routine());
    if (f.still) {
        write_still(frame, f.time_ms, scene);
    }
    if (f.range_index >= 0 && !run.sequence_dir.real.empty()) {
        const std::string name = numbered("frame-%06lu.png", static_cast<unsigned long>(f.range_index));
        if (!write_png((run.sequence_dir.real / name).string(), frame, error,
                       (fs::path(run.sequence_dir.shown) / name).string())) {
            fail(error);
        }
        ++run.sequence_written;
    }
    if (f.board_cell >= 0) {
        BoardCell& cell = run.board[static_cast<std::size_t>(f.board_cell)];
        cell.thumb = shrink_picture(frame, board_thumb_width, run.thumb_height);
        cell.label = format_time(f.time_ms) + "  " + scene;
        if (run.is_segment) {
            // The parent lays out the sheet: the cell and its label go to it.
            std::ofstream(run.options.segment_dir + "/labels", std::ios::app)
                << f.board_cell << '\t' << cell.label << '\n';
            if (!write_png(cell_file(f.board_cell), cell.thumb, error)) {
                fail(error);
            }
        }
    }
}

std::string video_summary()
{
    const Options& o = run.options;
    return "wrote " + run.video_path.shown + "  " + std::to_string(o.width) + "x" + std::to_string(o.height) + ", " +
           std::to_string(o.fps) + " fps, " +
           format_time(schedule::frame_time_ms(static_cast<std::uint64_t>(run.plan.range_frames), o.fps)) +
           (o.lossless ? ", lossless" : "") + run.video_note;
}

void write_storyboard()
{
    std::string warning;
    std::string error;
    const Picture sheet = compose_storyboard(run.board, run.options.board_columns, board_font, warning);
    if (!warning.empty()) {
        say(warning);
    }
    std::vector<std::uint8_t> bytes;
    if (encode_png(sheet, bytes, error) && fill_file(run.storyboard_file, bytes.data(), bytes.size(), error) &&
        commit_file(run.storyboard_file, error)) {
        std::printf("wrote %s  %zu frames\n", run.storyboard.shown.c_str(), run.board.size());
    } else {
        say(error);
        run.status = 1;
    }
}

std::string where_the_time_went()
{
    const double others = run.readback + run.pictures + run.to_encoder;
    char text[256];
    std::snprintf(text, sizeof text,
                  "drawing %.1f s, reading frames back %.2f s, making pictures %.1f s, waiting for ffmpeg %.1f s; "
                  "ffmpeg's own CPU time %.1f s",
                  std::max(0.0, run.played - others), run.readback, run.pictures, run.to_encoder,
                  run.video.encoder_seconds);
    return text;
}

// Closes the video, lays out the storyboard and reports; runs once, either
// after the last frame or in the exit's clean-up when the show ends itself.
void finish()
{
    if (run.finished) {
        return;
    }
    run.finished = true;
    run.played = seconds_between(run.play_started, std::chrono::steady_clock::now());
    const std::string summary = progress_end(run.progress);
    std::string error;
    if (run.video_open) {
        run.video_open = false;
        if (!finish_video(run.video, error)) {
            say(error);
            run.status = 1;
        } else if (!run.is_segment) {
            if (run.status == 0 && commit_file(run.video_file, error)) {
                std::printf("%s\n", video_summary().c_str());
            } else if (run.status == 0) {
                say(error);
                run.status = 1;
            }
        }
    }
    if (run.is_segment) {
        return;
    }
    if (!run.sequence_dir.real.empty() && run.status == 0) {
        std::printf("wrote %ld frames to %s\n", run.sequence_written, run.sequence_dir.shown.c_str());
    }
    if (!run.storyboard.real.empty() && run.status == 0) {
        write_storyboard();
    }
    abandon_file(run.video_file);        // left only by a failure
    abandon_file(run.storyboard_file);
    std::fflush(stdout);   // the files written, then the summary, in order
    if (!run.options.quiet) {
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
    if (run.status != 0) {
        std::_Exit(run.status);
    }
}

// Folders made and every output checked before anything is drawn: a
// mistake about an output is told at once, not after the drawing.
bool prepare_outputs()
{
    const Options& o = run.options;
    run.frame_dir = output_path(o.frame_times.empty() ? "" : o.frame_dir);
    run.sequence_dir = output_path(o.sequence_dir);
    run.storyboard = output_path(o.storyboard_path);
    run.video_path = output_path(o.video_path);
    std::error_code failure;
    std::string error;
    for (const OutputPath* dir : {&run.frame_dir, &run.sequence_dir}) {
        if (dir->real.empty()) {
            continue;
        }
        if (!fs::create_directories(dir->real, failure) && failure) {
            say("cannot make the folder " + dir->shown + ": " + failure.message());
            return false;
        }
        if (!check_folder_writable(dir->real.string(), dir->shown, error)) {
            say(error);
            return false;
        }
    }
    if (run.is_segment) {
        return true;
    }
    if ((!run.storyboard.real.empty() &&
         !begin_file(run.storyboard.real.string(), run.storyboard.shown, run.storyboard_file, error)) ||
        (!run.video_path.real.empty() &&
         !begin_file(run.video_path.real.string(), run.video_path.shown, run.video_file, error))) {
        say(error);
        abandon_file(run.storyboard_file);
        return false;
    }
    return true;
}

// The sound track, chosen as the program chooses its music: --music as
// given (from where the capture was started) or the program's own file in
// the show folder, if the program would play it; otherwise the video is
// silent and one line says why. False if --music names a file that cannot
// be the music.
// Why the file cannot be the sound track, or empty: a file the program
// would not play, or one it plays only as far as it goes (cut off inside
// its last page), which ffmpeg cannot loop.
std::string music_fault(const std::string& path)
{
    std::string why = sound::music_file_fault(path.c_str());
    if (why.empty() && !sound::music_file_ends_whole(path.c_str())) {
        why = "is cut off inside its last page (the program plays what there is; ffmpeg cannot loop it)";
    }
    return why;
}

bool choose_music(std::string& music)
{
    const Options& o = run.options;
    music.clear();
    if (o.video_path.empty() || o.silent) {
        run.video_note = ", silent";
        return true;
    }
    if (!o.music_path.empty()) {
        const std::string why = music_fault(o.music_path);
        if (!why.empty()) {
            say("the music " + o.music_path + " " + why + "; give another file or --silent");
            return false;
        }
        music = fs::absolute(o.music_path).string();
        run.video_note = ", music from " + o.music_path;
        return true;
    }
    const fs::path track = fs::path(o.show_dir.empty() ? "." : o.show_dir) / music_file;
    std::error_code failure;
    if (!fs::exists(fs::symlink_status(track, failure))) {
        say(std::string("no ") + music_file + " in the show folder, so the video is silent");
    } else if (const std::string why = music_fault(track.string()); !why.empty()) {
        say(std::string(music_file) + " in the show folder " + why + ", so the video is silent");
    } else {
        music = fs::absolute(track).string();
        run.video_note = std::string(", music from ") + music_file;
        return true;
    }
    run.video_note = ", silent";
    return true;
}

void settle_video(const std::string& music)
{
    const Options& o = run.options;
    VideoSettings& s = run.video_settings;
    s.path = run.video_file.temporary.empty() ? run.video_file.target : run.video_file.temporary;
    s.music = music;
    s.width = run.drawn_width;
    s.height = run.drawn_height;
    s.frame_width = o.width;
    s.frame_height = o.height;
    s.fps = o.fps;
    s.from_ms = o.from_ms;
    s.frames = run.plan.range_frames;
    s.encoding.quality = o.quality;
    s.encoding.preset = o.preset;
    s.encoding.lossless = o.lossless;
    // Segments side by side share the cores: an encoder in each with
    // threads for every core only adds switching between them.
    s.encoding.threads = o.segment_threads;
}

// A segment's own video: its frames alone, joined by the parent.
std::string segment_video(long first)
{
    return (fs::path(run.options.segment_dir) /
            numbered(run.options.lossless ? "segment-%09lu.mkv" : "segment-%09lu.mp4", static_cast<unsigned long>(first)))
        .string();
}

bool open_video()
{
    VideoSettings settings = run.video_settings;
    if (run.is_segment) {
        settings.path = segment_video(run.segment.first);
        settings.music.clear();
        settings.frames = 0;
        for (long i = run.segment.first; i < run.segment.end; ++i) {
            settings.frames += run.plan.frames[static_cast<std::size_t>(i)].range_index >= 0 ? 1 : 0;
        }
        if (settings.frames == 0) {
            return true;
        }
    }
    std::string error;
    if (!start_video(settings, run.video, error)) {
        say(error);
        return false;
    }
    run.video_open = true;
    return true;
}

// The frame the player has just played, counted for the progress and told
// to the parent of a segment.
void count_frame(const PlannedFrame& frame, bool whole)
{
    const int kind = frame_kind(frame.scene, whole);
    progress_step(run.progress, 0, kind, frame.time_ms);
    if (run.is_segment) {
        const char token = static_cast<char>(kind);
        if (write(progress_fd, &token, 1) != 1) {
            fail("lost the capture that started this segment");
        }
    }
}

// The player plays the plan's frames in the plan's order: before this
// process's segment into one pixel, for the state they leave; inside it
// whole where a picture is wanted; after it not at all.
long next_planned = 0;
bool last_whole = false;

schedule::Draw choose_frame(const schedule::Frame& played)
{
    if (run.current != nullptr) {
        count_frame(*run.current, last_whole);
    }
    const long i = next_planned++;
    if (i >= run.segment.end) {
        run.current = nullptr;
        return schedule::Draw::skip;
    }
    const PlannedFrame& planned = run.plan.frames[static_cast<std::size_t>(i)];
    if (planned.time_ms != played.time_ms) {
        fail("the player and the plan disagree at " + format_time(played.time_ms));
    }
    run.current = &planned;
    last_whole = i >= run.segment.first && planned.whole();
    return last_whole ? schedule::Draw::whole : schedule::Draw::one_pixel;
}

KindCounts kinds_in(const Segment& segment, bool with_lead_in)
{
    KindCounts counts{};
    for (long i = with_lead_in ? 0 : segment.first; i < segment.end; ++i) {
        const PlannedFrame& f = run.plan.frames[static_cast<std::size_t>(i)];
        ++counts[static_cast<std::size_t>(frame_kind(f.scene, i >= segment.first && f.whole()))];
    }
    return counts;
}

// Draws the plan's frames up to the end of this process's segment.
int draw_here(const std::string& music)
{
    const Options& o = run.options;
    player::OpenSettings surface;
    surface.width = run.drawn_width;
    surface.height = run.drawn_height;
    surface.show_dir = o.show_dir;
    player::PlaySettings settings;
    settings.fps = o.fps;
    settings.last_frame = run.plan.last_grid_frame;
    settings.moments = run.plan.moments;
    std::string error;
    if (!player::open(surface, error)) {
        say(error);
        return 1;
    }
    // The program's own start-up: render state, images (and their messages),
    // callbacks, and the zero of the clock.
    player::start();

    signal(SIGPIPE, SIG_IGN);   // a dead ffmpeg shows as a failed write
    settle_video(music);
    if (!o.video_path.empty() && !open_video()) {
        return 1;
    }
    run.thumb_height = board_thumb_height(o.width, o.height);
    run.board.resize(o.storyboard_path.empty() ? 0 : static_cast<std::size_t>(o.board_frames));
    std::atexit(finish_at_exit);

    progress_begin(run.progress, {kinds_in(run.segment, true)}, !o.quiet && isatty(STDERR_FILENO));
    run.play_started = std::chrono::steady_clock::now();
    player::play(settings, take_frame, choose_frame);
    if (run.current != nullptr) {
        count_frame(*run.current, last_whole);
    }
    finish();
    return run.status;
}

// ---- a capture in segments, each drawn by a process of its own ----

struct Worker {
    Segment segment;
    pid_t pid = -1;
    int progress = -1;    // read end of its progress pipe
    int status = -1;
    double seconds = 0.0;   // from the start until it closed its pipe
    std::string out_file, err_file;
};

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool start_worker(Worker& w, const std::vector<std::string>& arguments, const std::string& work_dir,
                  int threads, std::string& error)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        error = "cannot make a pipe for a segment";
        return false;
    }
    std::vector<std::string> command = {"ostrel-capture"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.insert(command.end(), {"--quiet", "--segment",
                                   std::to_string(w.segment.first) + ":" + std::to_string(w.segment.end) + ":" +
                                       std::to_string(threads) + ":" + work_dir});
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    // Each segment's rasteriser gets its share of the cores, as its
    // encoder does, unless the user chose a number.
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        environment.emplace_back(*e);
    }
    if (getenv("LP_NUM_THREADS") == nullptr) {
        environment.push_back("LP_NUM_THREADS=" + std::to_string(threads));
    }
    std::vector<char*> envp;
    for (const std::string& e : environment) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);

    const std::string tag = std::to_string(w.segment.first);
    w.out_file = work_dir + "/out-" + tag;
    w.err_file = work_dir + "/err-" + tag;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, w.out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, w.err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, ends[1], progress_fd);
    pid_t pid = -1;
    const int result = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (result != 0) {
        close(ends[0]);
        error = "cannot start a segment's process";
        return false;
    }
    own_process(pid, true);
    w.pid = pid;
    w.progress = ends[0];
    return true;
}

// Every line a segment said, but the image messages only from the first
// (each process loads the same images).
void pass_on_messages(const std::vector<Worker>& workers)
{
    for (std::size_t i = 0; i < workers.size(); ++i) {
        std::istringstream lines(slurp(workers[i].err_file));
        for (std::string line; std::getline(lines, line);) {
            if (i == 0 || line.compare(0, 21, "could not load image ") != 0) {
                std::fprintf(stderr, "%s\n", line.c_str());
            }
        }
    }
    for (const Worker& w : workers) {
        std::fputs(slurp(w.out_file).c_str(), stdout);
    }
    std::fflush(nullptr);
}

bool read_board_cells(const std::string& work_dir, std::string& error)
{
    std::istringstream lines(slurp(work_dir + "/labels"));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t tab = line.find('\t');
        const int cell = std::atoi(line.substr(0, tab).c_str());
        if (tab == std::string::npos || cell < 0 || cell >= static_cast<int>(run.board.size())) {
            continue;
        }
        run.board[static_cast<std::size_t>(cell)].label = line.substr(tab + 1);
    }
    for (std::size_t i = 0; i < run.board.size(); ++i) {
        if (!read_png(cell_file(static_cast<int>(i)), run.board[i].thumb, error)) {
            return false;
        }
    }
    return true;
}

bool join_video(const std::vector<Worker>& workers, const std::string& work_dir, std::string& error)
{
    const std::string list = work_dir + "/segments.txt";
    {
        std::ofstream out(list);
        for (const Worker& w : workers) {
            const std::string file = segment_video(w.segment.first);
            if (fs::exists(file)) {
                out << "file '" << file << "'\n";
            }
        }
    }
    return run_ffmpeg(join_command(run.video_settings, list), error);
}

// A signal noted while segments draw: they are ended and waited for, and
// their working folder goes with the capture's own temporaries.
void stop_if_asked(const std::string& work_dir)
{
    if (stop_requested() != 0) {
        end_owned_processes();
        std::error_code ignored;
        fs::remove_all(work_dir, ignored);
        stop_now(stop_requested());
    }
}

int draw_in_segments(const std::vector<Segment>& segments, const std::vector<std::string>& arguments)
{
    const Options& o = run.options;
    // The working folder beside the video (segments can be large), else in
    // the temporary folder.
    const fs::path base = !run.video_path.real.empty() ? run.video_path.real.parent_path()
                                                       : fs::temp_directory_path();
    std::string pattern = (base / ".ostrel-capture-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        say("cannot make a working folder in " + base.string());
        return 1;
    }
    const std::string work_dir = pattern;
    run.options.segment_dir = work_dir;
    run.thumb_height = board_thumb_height(o.width, o.height);
    run.board.resize(o.storyboard_path.empty() ? 0 : static_cast<std::size_t>(o.board_frames));

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int threads = static_cast<int>(std::max(1u, cores / static_cast<unsigned>(segments.size())));
    std::vector<Worker> workers(segments.size());
    std::vector<KindCounts> lanes;
    std::string error;
    bool ok = true;
    for (std::size_t i = 0; i < segments.size() && ok; ++i) {
        workers[i].segment = segments[i];
        ok = start_worker(workers[i], arguments, work_dir, threads, error);
        lanes.push_back(kinds_in(segments[i], true));
    }
    progress_begin(run.progress, lanes, !o.quiet && isatty(STDERR_FILENO));
    // Follow every segment's frames until each has closed its pipe.
    std::size_t open_pipes = 0;
    for (const Worker& w : workers) {
        open_pipes += w.progress >= 0 ? 1 : 0;
    }
    while (ok && open_pipes > 0) {
        std::vector<pollfd> fds;
        for (const Worker& w : workers) {
            fds.push_back({w.progress, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            stop_if_asked(work_dir);
            continue;
        }
        for (std::size_t i = 0; i < workers.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char tokens[256];
            const ssize_t got = read(workers[i].progress, tokens, sizeof tokens);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                workers[i].seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                                   run.progress.start).count();
                close(workers[i].progress);
                workers[i].progress = -1;
                --open_pipes;
                continue;
            }
            for (ssize_t t = 0; t < got; ++t) {
                progress_step(run.progress, static_cast<int>(i), tokens[t], run.progress.show_ms);
            }
        }
    }
    for (Worker& w : workers) {
        if (w.pid < 0) {
            continue;
        }
        int raw = 0;
        while (waitpid(w.pid, &raw, 0) < 0 && errno == EINTR) {
        }
        disown_process(w.pid);
        w.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        ok = ok && w.status == 0;
    }
    stop_if_asked(work_dir);
    const std::string summary = progress_end(run.progress);
    pass_on_messages(workers);
    if (ok && !o.video_path.empty()) {
        const bool joined = join_video(workers, work_dir, error);
        stop_if_asked(work_dir);
        if (joined && commit_file(run.video_file, error)) {
            std::printf("%s\n", video_summary().c_str());
        } else {
            ok = false;
        }
    }
    if (ok && !o.sequence_dir.empty()) {
        std::printf("wrote %ld frames to %s\n", run.plan.range_frames, run.sequence_dir.shown.c_str());
    }
    if (ok && !o.storyboard_path.empty()) {
        ok = read_board_cells(work_dir, error);
        if (ok) {
            write_storyboard();
            ok = run.status == 0;
        }
    }
    if (!ok && !error.empty()) {
        say(error);
    }
    abandon_file(run.video_file);
    abandon_file(run.storyboard_file);
    fs::remove_all(work_dir);
    std::fflush(stdout);
    if (ok && !o.quiet) {
        // How long each took shows how evenly the cut shared the work.
        std::string times;
        for (const Worker& w : workers) {
            char text[32];
            std::snprintf(text, sizeof text, "%s%.1f s", times.empty() ? "" : ", ", w.seconds);
            times += text;
        }
        say(summary + " by " + std::to_string(workers.size()) + " processes, which took " + times);
    }
    return ok ? 0 : 1;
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
    drawn_size(o, run.drawn_width, run.drawn_height);
    run.is_segment = o.segment_end > 0;
    // Without -C: here, else the installed show; never a blank show by
    // mistake, and never without saying which (the segments say nothing).
    if (o.show_dir.empty()) {
        std::string which;
        if (!find_show_folder(o.show_dir, which, error)) {
            say(error);
            return 1;
        }
        if (!run.is_segment) {
            say(which);
        }
    }
    std::string music;
    if (!run.is_segment && !choose_music(music)) {
        return 2;
    }
    if (!prepare_outputs()) {
        return 1;
    }
    clean_up_on_signals(true);
    if (run.is_segment) {
        // A segment ends with the capture that started it, however it ended.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() == 1) {
            return 1;
        }
        run.segment = {o.segment_first, std::min<long>(o.segment_end, static_cast<long>(run.plan.frames.size()))};
        return draw_here(music);
    }
    const int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const std::vector<Segment> segments = split_plan(run.plan, jobs, static_cast<double>(run.drawn_width) * run.drawn_height, o.jobs > 0);
    if (segments.size() > 1) {
        clean_up_on_signals(false);
        settle_video(music);
        return draw_in_segments(segments, arguments);
    }
    run.segment = segments.front();
    return draw_here(music);
}
