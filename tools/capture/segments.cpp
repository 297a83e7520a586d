#include "tools/capture/segments.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include <sys/wait.h>

#include "tools/capture/child_process.h"
#include "tools/capture/messages.h"
#include "tools/capture/outputs.h"
#include "tools/capture/progress.h"
#include "tools/capture/signals.h"

namespace fs = std::filesystem;

namespace capture {

namespace {

const int progress_fd = 3;   // where a segment writes its frames, one byte each

// What one drawing process and its encoder take, as measured: 16 of them
// at 640x480 held 2.9 GB; the rest grows with the frame (the surface, the
// frames read back and the encoder's look-ahead).
const double process_base_bytes = 160e6;
const double process_bytes_per_pixel = 64.0;

// MemAvailable: what can be had without swapping; unknown counts as plenty.
double free_memory_bytes()
{
    std::ifstream info("/proc/meminfo");
    std::string name;
    double kilobytes = 0.0;
    while (info >> name >> kilobytes) {
        if (name == "MemAvailable:") {
            return kilobytes * 1024.0;
        }
        info.ignore(64, '\n');
    }
    return 1e18;
}

struct Worker {
    Segment segment;
    int pid = -1;
    int progress = -1;      // read ends of its progress pipe,
    int out = -1;           // its standard output
    int err = -1;           // and its standard error,
    std::string said_out;   // and what came through the last two: in memory,
    std::string said_err;   // so that a full disk loses nothing of it
    int status = 0;         // its raw status once it has ended
    int killed_pid = -1;    // the process it was, for what it left behind
    std::chrono::steady_clock::time_point started;
    double seconds = 0.0;   // from its start until it closed its pipe
};

// The segments, drawn by at most `at_once` processes at a time, in order.
struct Pool {
    std::vector<Worker> workers;
    std::size_t next = 0;   // the next segment to start
    int running = 0;
    int at_once = 1;
    std::string work_dir;
    int threads = 1;   // each process's share of the cores
    const std::vector<std::string>* arguments = nullptr;
    Progress progress;
};

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A pipe whose read end stays here, never blocking: [0] here, [1] the child's.
bool make_pipe(int ends[2])
{
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    return true;
}

// What a pipe holds now, added to `text`; the pipe closed at its end.
void read_text(int& fd, std::string& text)
{
    char buffer[4096];
    ssize_t got = 0;
    while (fd >= 0 && (got = read(fd, buffer, sizeof buffer)) != 0) {
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;   // nothing more for now
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

ChildStart segment_command(const Worker& w, const Pool& pool, const std::vector<std::string>& arguments)
{
    ChildStart start;
    start.program = "/proc/self/exe";
    start.command = {"ostrel-capture"};
    start.command.insert(start.command.end(), arguments.begin(), arguments.end());
    start.command.insert(start.command.end(),
                         {"--quiet", "--segment",
                          std::to_string(w.segment.first) + ":" + std::to_string(w.segment.end) + ":" +
                              std::to_string(pool.threads) + ":" + pool.work_dir});
    // Each segment's rasteriser gets its share of the cores, as its
    // encoder does, unless the user chose a number.
    if (getenv("LP_NUM_THREADS") == nullptr) {
        start.environment.push_back("LP_NUM_THREADS=" + std::to_string(pool.threads));
    }
    start.cleans_up = true;
    return start;
}

bool start_worker(Worker& w, const Pool& pool, std::string& error)
{
    int progress[2], out[2], err[2];
    if (!make_pipe(progress) || !make_pipe(out) || !make_pipe(err)) {
        error = std::string("cannot make a pipe for a segment: ") + std::strerror(errno);
        return false;
    }
    ChildStart start = segment_command(w, pool, *pool.arguments);
    start.output = out[1];
    start.errors = err[1];
    start.more_fds.push_back({progress[1], progress_fd});
    const int failure = start_child(start, w.pid);
    for (int fd : {progress[1], out[1], err[1]}) {
        close(fd);
    }
    w.progress = progress[0];
    w.out = out[0];
    w.err = err[0];
    w.started = std::chrono::steady_clock::now();
    if (failure != 0) {
        error = std::string("cannot start a segment's process: ") + std::strerror(failure);
        return false;
    }
    return true;
}

// Starts segments in order while fewer than `at_once` draw.
bool start_more(Pool& pool, std::string& error)
{
    while (pool.running < pool.at_once && pool.next < pool.workers.size()) {
        if (!start_worker(pool.workers[pool.next++], pool, error)) {
            return false;
        }
        ++pool.running;
    }
    return true;
}

// Every line the segments said, each once: every process loads the same
// images and says the same about a bad one.
void pass_on_messages(std::vector<Worker>& workers)
{
    std::set<std::string> said;
    for (Worker& w : workers) {
        read_text(w.err, w.said_err);
        std::istringstream lines(w.said_err);
        for (std::string line; std::getline(lines, line);) {
            if (said.insert(line).second) {
                std::fprintf(stderr, "%s\n", line.c_str());
            }
        }
    }
    for (Worker& w : workers) {
        read_text(w.out, w.said_out);
        std::fputs(w.said_out.c_str(), stdout);
    }
    std::fflush(nullptr);
}

bool read_board_cells(Session& s, std::string& error)
{
    std::istringstream lines(slurp(s.options.segment_dir + "/labels"));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t tab = line.find('\t');
        const int cell = std::atoi(line.substr(0, tab).c_str());
        if (tab == std::string::npos || cell < 0 || cell >= static_cast<int>(s.board.size())) {
            continue;
        }
        s.board[static_cast<std::size_t>(cell)].label = line.substr(tab + 1);
    }
    for (std::size_t i = 0; i < s.board.size(); ++i) {
        if (!read_png(cell_file(s, static_cast<int>(i)), s.board[i].thumb, error)) {
            return false;
        }
    }
    return true;
}

bool join_video(const Session& s, const Pool& pool, std::string& error)
{
    const std::string list = pool.work_dir + "/segments.txt";
    {
        std::ofstream out(list);
        for (const Worker& w : pool.workers) {
            // Named from beside the list: the folder's path is the user's,
            // and may hold a quote or a newline, which the list cannot.
            const fs::path file = segment_video(s, w.segment.first);
            if (fs::exists(file)) {
                out << "file '" << file.filename().string() << "'\n";
            }
        }
    }
    return run_ffmpeg(join_command(s.video_settings, list), error);
}

// The working folder beside the video (segments can be large), else in
// the temporary folder. False, with the message said, if it cannot be made.
bool make_working_folder(Session& s, Pool& pool)
{
    const char* tmpdir = getenv("TMPDIR");
    const bool beside = !s.video_path.real.empty();
    // Absolute, as every path handed to a segment.
    const fs::path base = beside ? s.video_path.real.parent_path()
                                 : fs::absolute(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp");
    std::string pattern = (base / ".ostrel-capture-XXXXXX").string();
    const StopsHeld held;   // made and remembered, or neither
    if (mkdtemp(pattern.data()) == nullptr) {
        say("cannot make a working folder in " + base.string() + (beside ? "" : " (the temporary folder)") + ": " +
            std::strerror(errno));
        return false;
    }
    remove_on_stop(pattern);
    pool.work_dir = pattern;
    s.options.segment_dir = pattern;
    return true;
}

// "the process drawing 0:00.000 to 1:52.400"
std::string segment_name(const Session& s, const Segment& segment)
{
    const auto time_of = [&s](long i) { return format_time(s.plan.frames[static_cast<std::size_t>(i)].time_ms); };
    return "the process drawing " + time_of(segment.first) + " to " + time_of(segment.end - 1);
}

// A segment has closed its pipe, so it is ending: its status, at once. False,
// with the message, if it failed.
bool reap(const Session& s, Worker& w, std::string& error)
{
    int raw = 0;
    if (!wait_child(w.pid, raw)) {
        error = "lost track of " + segment_name(s, w.segment);
        return false;
    }
    w.killed_pid = w.pid;
    w.pid = -1;
    w.status = raw;
    if (WIFEXITED(raw) && WEXITSTATUS(raw) == 0) {
        return true;
    }
    // A segment that said why it ended has said it all; one that was
    // killed, or ended without a word, is named here.
    read_text(w.err, w.said_err);
    const bool told = WIFEXITED(raw) && w.said_err.find("ostrel-capture: ") != std::string::npos;
    error = told ? "" : segment_name(s, w.segment) + " " + how_it_ended(raw);
    return false;
}

// Reads what a segment's pipe holds. False, with the message, once a
// segment has ended badly.
bool read_progress(const Session& s, Pool& pool, std::size_t i, std::string& error)
{
    Worker& w = pool.workers[i];
    char tokens[256];
    const ssize_t got = read(w.progress, tokens, sizeof tokens);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
        return true;
    }
    if (got <= 0) {
        w.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - w.started).count();
        close(w.progress);
        w.progress = -1;
        --pool.running;
        return reap(s, w, error) && start_more(pool, error);
    }
    for (ssize_t t = 0; t < got; ++t) {
        progress_step(pool.progress, static_cast<int>(i), tokens[t], pool.progress.show_ms);
    }
    return true;
}

// Follows every segment's frames and what it says until each has ended;
// false, with the message, as soon as one fails.
bool follow_progress(const Session& s, Pool& pool, std::string& error)
{
    while (pool.running > 0) {
        std::vector<pollfd> fds;
        for (const Worker& w : pool.workers) {
            fds.push_back({w.progress, POLLIN, 0});
            fds.push_back({w.out, POLLIN, 0});
            fds.push_back({w.err, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            continue;
        }
        for (std::size_t i = 0; i < pool.workers.size(); ++i) {
            Worker& w = pool.workers[i];
            if (fds[3 * i + 1].revents != 0) {
                read_text(w.out, w.said_out);
            }
            if (fds[3 * i + 2].revents != 0) {
                read_text(w.err, w.said_err);
            }
            if (fds[3 * i].fd >= 0 && fds[3 * i].revents != 0 && !read_progress(s, pool, i, error)) {
                return false;
            }
        }
    }
    return true;
}

// What a segment killed before it could clean up left in the output
// folders: its hidden files, which carry its process number.
void remove_leftovers(const Session& s, const Worker& w)
{
    if (!WIFSIGNALED(w.status)) {
        return;
    }
    const std::string mark = ".partial-" + std::to_string(w.killed_pid) + "-";
    for (const OutputPath* dir : {&s.frame_dir, &s.sequence_dir}) {
        std::error_code failure;
        for (fs::directory_iterator entry(dir->real, failure), end; !failure && entry != end; entry.increment(failure)) {
            const std::string name = entry->path().filename().string();
            if (name[0] == '.' && name.find(mark) != std::string::npos) {
                unlink(entry->path().c_str());
            }
        }
    }
}

// The video joined, the sequence told, the storyboard laid out.
bool finish_outputs(Session& s, const Pool& pool, std::string& error)
{
    const Options& o = s.options;
    if (!o.video_path.empty()) {
        if (!join_video(s, pool, error)) {
            error = "cannot write " + s.video_path.shown + ": " + error;
            return false;
        }
        if (!commit_file(s.video_file, error)) {
            return false;
        }
        std::printf("%s\n", video_summary(s).c_str());
    }
    if (!o.sequence_dir.empty()) {
        std::printf("wrote %ld frames to %s\n", s.plan.range_frames, s.sequence_dir.shown.c_str());
    }
    if (!o.storyboard_path.empty()) {
        if (!read_board_cells(s, error)) {
            return false;
        }
        write_storyboard(s);
        return s.status == 0;
    }
    return true;
}

// How long each took shows how evenly the cut shared the work.
void report_times(const Pool& pool, const std::string& summary)
{
    std::string times;
    for (const Worker& w : pool.workers) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%.1f s", times.empty() ? "" : ", ", w.seconds);
        times += text;
    }
    say(summary + " by " + std::to_string(pool.workers.size()) + " processes, which took " + times);
}


// A segment failed: the others are ended at once, and what the failed one
// left goes with them.
void stop_the_others(const Session& s, const Pool& pool)
{
    end_owned_processes();
    for (const Worker& w : pool.workers) {
        remove_leftovers(s, w);
    }
}

bool start_workers(Session& s, Pool& pool, const std::vector<Segment>& segments, int processes, std::string& error)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    pool.at_once = std::max(1, std::min(processes, static_cast<int>(segments.size())));
    pool.threads = static_cast<int>(std::max(1u, cores / static_cast<unsigned>(pool.at_once)));
    pool.workers.resize(segments.size());
    std::vector<KindCounts> lanes;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        pool.workers[i].segment = segments[i];
        lanes.push_back(kinds_in(s.plan, segments[i], true));
    }
    progress_begin(pool.progress, lanes, !s.options.quiet && isatty(STDERR_FILENO));
    return start_more(pool, error);
}

}  // namespace

int processes_to_use(const Session& s)
{
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const double pixels = static_cast<double>(s.drawn_width) * s.drawn_height;
    const double each = process_base_bytes + process_bytes_per_pixel * pixels;
    const int fit = static_cast<int>(std::max(1.0, free_memory_bytes() / each));
    const int asked = s.options.jobs > 0 ? s.options.jobs : cores;
    const int used = std::min({asked, cores, fit});
    if (s.options.jobs > 0 && used < s.options.jobs) {
        char why[128];
        if (used == cores) {
            std::snprintf(why, sizeof why, "this machine has %d core%s", cores, cores == 1 ? "" : "s");
        } else {
            std::snprintf(why, sizeof why, "the free memory holds %d (each takes about %.0f MB)", fit, each / 1e6);
        }
        say("drawing with " + std::to_string(used) + " process" + (used == 1 ? "" : "es") + ", not " +
            std::to_string(s.options.jobs) + ": " + why);
    }
    return used;
}

int draw_in_segments(Session& s, const std::vector<Segment>& segments, int processes,
                     const std::vector<std::string>& arguments)
{
    const Options& o = s.options;
    Pool pool;
    pool.arguments = &arguments;
    if (!make_working_folder(s, pool)) {
        return 1;
    }
    s.thumb_height = board_thumb_height(o.width, o.height);
    s.board.resize(o.storyboard_path.empty() ? 0 : static_cast<std::size_t>(o.board_frames));
    std::string error;
    const bool drawn = start_workers(s, pool, segments, processes, error) && follow_progress(s, pool, error);
    if (!drawn) {
        stop_the_others(s, pool);
    }
    const std::string summary = progress_end(pool.progress);
    pass_on_messages(pool.workers);
    const bool ok = drawn && finish_outputs(s, pool, error);
    if (!ok && !error.empty()) {
        say(error);
    }
    abandon_file(s.video_file);
    abandon_file(s.storyboard_file);
    remove_working_folder();
    std::fflush(stdout);
    if (ok && !o.quiet) {
        report_times(pool, summary);
    }
    return ok ? 0 : 1;
}

}  // namespace capture
