/*
 * Builds and runs the ffmpeg commands behind the video. ffmpeg_command encodes raw BGRA frames
 * read from a pipe, padding them and looping the music beside them. join_command copies the
 * segments' video from a concat list and lays the music over it again. start_video starts ffmpeg
 * reading the pipe, write_video_frame sends each bottom-up frame top row first, and finish_video
 * closes the pipe and waits. run_ffmpeg runs one command to its end, and ffmpeg's standard error
 * is kept in memory and cut to one line by ffmpeg_said.
 */
#include "tools/capture/video.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/capture/child_process.h"
#include "tools/capture/messages.h"

namespace capture {

// 1 MiB, the pipe size F_SETPIPE_SZ grants an unprivileged process under the default limit.
static const int pipe_bytes = 1 << 20;   // the most an unprivileged process may ask for by default

static const char* const lossless_codec[] = {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0"};
static const char* const audio_codec[] = {"-c:a", "aac", "-b:a", "192k"};
static const char* const lossless_audio_codec[] = {"-c:a", "flac"};

// Seconds with six decimals, from whole frames, without rounding error.
static std::string frames_to_seconds(long frames, int fps)
{
    // Whole microseconds are computed first and then split, so the result truncates rather than
    // rounds. 1001 frames at 30 fps give 33366666 µs, "33.366666"; with fps 1000 it turns
    // milliseconds into seconds.
    const unsigned long long micro = static_cast<unsigned long long>(frames) * 1000000ull / static_cast<unsigned>(fps);
    char text[48];
    std::snprintf(text, sizeof text, "%llu.%06llu", micro / 1000000ull, micro % 1000000ull);
    return text;
}

static void append(std::vector<std::string>& command, std::initializer_list<std::string> words)
{
    command.insert(command.end(), words);
}

static void add_video_codec(std::vector<std::string>& command, const Encoding& e)
{
    if (e.lossless) {
        command.insert(command.end(), std::begin(lossless_codec), std::end(lossless_codec));
    } else {
        // x264 at the named preset, with the CRF taken from quality.
        append(command, {"-c:v", "libx264", "-preset", e.preset, "-crf", std::to_string(e.quality), "-pix_fmt",
                         "yuv420p"});
    }
    // A count of 0 leaves the thread count to ffmpeg.
    if (e.threads > 0) {
        append(command, {"-threads", std::to_string(e.threads)});
    }
}

// The music from where the video starts, looped, in the container's codec.
static void add_music(std::vector<std::string>& command, const VideoSettings& s)
{
    if (s.from_ms > 0) {
        // atrim drops the music before the video's start, and asetpts restarts its timestamps at
        // zero so it lines up with the first frame.
        append(command, {"-af", "atrim=start=" + frames_to_seconds(s.from_ms, 1000) + ",asetpts=PTS-STARTPTS"});
    }
    if (s.encoding.lossless) {
        command.insert(command.end(), std::begin(lossless_audio_codec), std::end(lossless_audio_codec));
    } else {
        command.insert(command.end(), std::begin(audio_codec), std::end(audio_codec));
    }
}

static void add_ending(std::vector<std::string>& command, const VideoSettings& s)
{
    // -t caps the output at the range's length, since the looped music never ends by itself;
    // -shortest also ends the output with the video.
    append(command, {"-t", frames_to_seconds(s.frames, s.fps)});
    if (!s.music.empty()) {
        command.push_back("-shortest");
    }
    if (!s.encoding.lossless) {
        // faststart moves the index to the front of the file; the lossless path leaves it out.
        append(command, {"-movflags", "+faststart"});
    }
    command.push_back(s.path);
}

std::vector<std::string> ffmpeg_command(const VideoSettings& s)
{
    const bool music = !s.music.empty();
    // The first input is raw BGRA frames of the drawn size at the given rate, read from standard
    // input.
    std::vector<std::string> command = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
        "-f", "rawvideo", "-pix_fmt", "bgra",
        "-video_size", std::to_string(s.width) + "x" + std::to_string(s.height),
        "-framerate", std::to_string(s.fps), "-i", "pipe:0"};
    if (music) {
        // -stream_loop applies to the music input that follows it; the maps take the video from
        // the pipe and the audio from the music.
        append(command, {"-stream_loop", "-1", "-i", s.music, "-map", "0:v", "-map", "1:a"});
    }
    std::string filters;
    // A frame side of 0 means the output is the drawn size.
    const int frame_width = s.frame_width > 0 ? s.frame_width : s.width;
    const int frame_height = s.frame_height > 0 ? s.frame_height : s.height;
    if (frame_width != s.width || frame_height != s.height) {
        // Centres the drawn picture: 1280x720 inside 1920x1080 gives pad=1920:1080:320:180:black.
        filters = "pad=" + std::to_string(frame_width) + ":" + std::to_string(frame_height) + ":" +
                  std::to_string((frame_width - s.width) / 2) + ":" + std::to_string((frame_height - s.height) / 2) +
                  ":black";
    }
    // H.264 in 4:2:0 wants even sides: an odd one gets a black edge.
    if (!s.encoding.lossless && (frame_width % 2 != 0 || frame_height % 2 != 0)) {
        // Chained after any first pad with a comma; 1921x1081 becomes 1922x1082.
        filters += std::string(filters.empty() ? "" : ",") + "pad=ceil(iw/2)*2:ceil(ih/2)*2";
    }
    if (!filters.empty()) {
        append(command, {"-vf", filters});
    }
    add_video_codec(command, s.encoding);
    if (music) {
        add_music(command, s);
    }
    add_ending(command, s);
    return command;
}

std::vector<std::string> join_command(const VideoSettings& s, const std::string& segment_list)
{
    std::vector<std::string> command = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
                                        "-f", "concat", "-safe", "0", "-i", segment_list};
    if (!s.music.empty()) {
        append(command, {"-stream_loop", "-1", "-i", s.music, "-map", "0:v", "-map", "1:a"});
    }
    // The segments' video is copied, not re-encoded, so the segments must share one encoding. The
    // music is taken again from its loop and trimmed from the capture's start, over the whole
    // joined length.
    append(command, {"-c:v", "copy"});
    if (!s.music.empty()) {
        add_music(command, s);
    }
    add_ending(command, s);
    return command;
}

static std::string cannot_run_ffmpeg(int error_number)
{
    return std::string("cannot run ffmpeg (") + std::strerror(error_number) + "); install it to make videos";
}

bool find_ffmpeg(std::string& error)
{
    const char* path = std::getenv("PATH");
    // Used when PATH is unset.
    std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    int failure = ENOENT;
    // The <= also tries the text after the last colon. An empty entry means the current folder, as
    // in a shell's search.
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t colon = folders.find(':', start);
        colon = colon == std::string::npos ? folders.size() : colon;
        const std::string folder = folders.substr(start, colon - start);
        const std::string program = (folder.empty() ? std::string(".") : folder) + "/ffmpeg";
        if (access(program.c_str(), X_OK) == 0) {
            return true;
        }
        // Keeps the last error other than ENOENT, such as EACCES, so the message says why ffmpeg
        // could not run.
        failure = errno == ENOENT ? failure : errno;
        start = colon + 1;
    }
    error = cannot_run_ffmpeg(failure);
    return false;
}

std::string ffmpeg_said(const std::string& text)
{
    std::string first;
    long more = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        const std::string line = text.substr(start, end - start);
        long repeated = 0;
        // Blank lines are neither the first line nor counted.
        if (line.empty()) {
        } else if (first.empty()) {
            first = line;
        } else if (std::sscanf(line.c_str(), " Last message repeated %ld times", &repeated) == 1) {
            more += repeated;   // ffmpeg's own summary of a run of the same line
        } else {
            ++more;
        }
        start = end + 1;
    }
    if (more > 0) {
        first += " (and " + std::to_string(more) + " more message" + (more == 1 ? "" : "s") + " from ffmpeg)";
    }
    return first;
}

// ffmpeg's standard error goes to an in-memory file, read once it has
// ended: it never waits on a reader, and nothing of it needs the disk.
static bool spawn_ffmpeg(const std::vector<std::string>& command, int input_fd, VideoPipe& video, std::string& error)
{
    video.said = memfd_create("ffmpeg-said", MFD_CLOEXEC);
    // ffmpeg's standard output is discarded.
    const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ChildStart start;
    start.command = command;
    start.input = input_fd;
    start.output = nothing;
    start.errors = video.said;
    const int failure = start_child(start, video.pid);
    // The parent's copy of /dev/null is closed whether or not the start succeeded.
    if (nothing >= 0) {
        close(nothing);
    }
    if (failure != 0) {
        error = cannot_run_ffmpeg(failure);
        return false;
    }
    return true;
}

static std::string read_said(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    // pread reads from offset 0, whatever offset ffmpeg's writes have left on the shared file.
    for (off_t at = 0; (got = pread(fd, buffer, sizeof buffer, at)) > 0; at += got) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// Waits for ffmpeg to end; a failure is one line with ffmpeg's own first
// line, and what it said beside a success is passed on as one line.
static bool wait_for_ffmpeg(VideoPipe& video, std::string& error, double* cpu_seconds = nullptr)
{
    int status = 0;
    const bool waited = wait_child(video.pid, status, cpu_seconds);
    // errno is saved at once, before reading and closing the memory file can change it.
    const int failure = errno;
    // Marking the pid as -1 keeps finish_video from waiting a second time.
    video.pid = -1;
    const std::string said = video.said >= 0 ? ffmpeg_said(read_said(video.said)) : "";
    if (video.said >= 0) {
        close(video.said);
        video.said = -1;
    }
    if (!waited) {
        error = std::string("lost track of ffmpeg: ") + std::strerror(failure);
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        if (!said.empty()) {
            say("ffmpeg said: " + said);
        }
        return true;
    }
    error = WIFEXITED(status) ? "ffmpeg failed with status " + std::to_string(WEXITSTATUS(status))
                              : "ffmpeg was killed by signal " + std::to_string(WTERMSIG(status));
    if (!said.empty()) {
        error += ": " + said;
    }
    return false;
}

bool run_ffmpeg(const std::vector<std::string>& command, std::string& error)
{
    VideoPipe video;
    // Runs a command to its end without feeding it frames, as the join does.
    return spawn_ffmpeg(command, -1, video, error) && wait_for_ffmpeg(video, error);
}

bool start_video(const VideoSettings& settings, VideoPipe& video, std::string& error)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe for ffmpeg: ") + std::strerror(errno);
        return false;
    }
    // The read end goes to ffmpeg and the parent's copy is closed, so once ffmpeg ends, writes to
    // the pipe fail instead of waiting.
    const bool started = spawn_ffmpeg(ffmpeg_command(settings), ends[0], video, error);
    close(ends[0]);
    if (!started) {
        // On failure the write end is closed too, and nothing is left open.
        close(ends[1]);
        return false;
    }
    // A frame is over a megabyte: a pipe that holds one whole wakes ffmpeg
    // once a frame rather than every 64 KiB. Where the system allows less,
    // the default size only costs time.
    fcntl(ends[1], F_SETPIPE_SZ, pipe_bytes);
    video.fd = ends[1];
    return true;
}

bool write_video_frame(VideoPipe& video, const std::vector<std::uint8_t>& bgra_bottom_up, int width, int height,
                       std::string& error)
{
    // The rows in reverse order, as one gathered write per batch: the flip
    // costs no copy.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Entry y points at input row height-1-y, so for a 1080-row frame the first entry is row 1079.
    std::vector<iovec> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        rows[static_cast<std::size_t>(y)].iov_base =
            const_cast<std::uint8_t*>(&bgra_bottom_up[static_cast<std::size_t>(height - 1 - y) * row]);
        rows[static_cast<std::size_t>(y)].iov_len = row;
    }
    std::size_t next = 0;
    while (next < rows.size()) {
        // A frame with more rows than IOV_MAX goes out in several writes.
        const int batch = static_cast<int>(std::min<std::size_t>(rows.size() - next, IOV_MAX));
        const ssize_t written = writev(video.fd, &rows[next], batch);
        // A write cut off by a signal before anything was written is simply tried again.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write of nothing sets no errno: the one left over is stale.
            error = std::string("ffmpeg stopped taking frames (") + std::strerror(written < 0 ? errno : EPIPE) + ")";
            return false;
        }
        // Skip the rows written whole; what is left of a row cut short
        // stays in its entry.
        std::size_t left = static_cast<std::size_t>(written);
        // With 5120-byte rows (1280 wide) and 12000 bytes written, two rows are skipped and the
        // third entry moves on by 1760, leaving 3360 bytes.
        while (left > 0 && left >= rows[next].iov_len) {
            left -= rows[next].iov_len;
            ++next;
        }
        if (left > 0) {
            rows[next].iov_base = static_cast<std::uint8_t*>(rows[next].iov_base) + left;
            rows[next].iov_len -= left;
        }
    }
    return true;
}

bool finish_video(VideoPipe& video, std::string& error)
{
    if (video.fd >= 0) {
        // The write end is closed first, so ffmpeg sees the end of its input and finishes; waiting
        // with it open could hang.
        close(video.fd);
        video.fd = -1;
    }
    // No ffmpeg is running: it never started, or it has already been waited for.
    if (video.pid < 0) {
        return true;
    }
    // The encoder's CPU seconds are kept in video.encoder_seconds.
    return wait_for_ffmpeg(video, error, &video.encoder_seconds);
}

}  // namespace capture
