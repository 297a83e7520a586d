#include "tools/capture/video.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace capture {

static const char* const video_codec[] = {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p"};
static const char* const audio_codec[] = {"-c:a", "aac", "-b:a", "192k"};

// Seconds with six decimals, from whole frames, without rounding error.
static std::string frames_to_seconds(long frames, int fps)
{
    const unsigned long long micro = static_cast<unsigned long long>(frames) * 1000000ull / static_cast<unsigned>(fps);
    char text[48];
    std::snprintf(text, sizeof text, "%llu.%06llu", micro / 1000000ull, micro % 1000000ull);
    return text;
}

std::vector<std::string> ffmpeg_command(const VideoSettings& s)
{
    const bool music = !s.music.empty();
    std::vector<std::string> command = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
        "-f", "rawvideo", "-pix_fmt", "rgb24",
        "-video_size", std::to_string(s.width) + "x" + std::to_string(s.height),
        "-framerate", std::to_string(s.fps), "-i", "pipe:0"};
    if (music) {
        command.insert(command.end(), {"-stream_loop", "-1", "-i", s.music, "-map", "0:v", "-map", "1:a"});
    }
    // H.264 in 4:2:0 wants even sides: an odd one gets a black edge.
    if (s.width % 2 != 0 || s.height % 2 != 0) {
        command.insert(command.end(), {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2"});
    }
    command.insert(command.end(), std::begin(video_codec), std::end(video_codec));
    if (music) {
        if (s.from_ms > 0) {
            command.insert(command.end(), {"-af", "atrim=start=" + frames_to_seconds(s.from_ms, 1000) +
                                                      ",asetpts=PTS-STARTPTS"});
        }
        command.insert(command.end(), std::begin(audio_codec), std::end(audio_codec));
    }
    command.insert(command.end(), {"-t", frames_to_seconds(s.frames, s.fps), "-shortest",
                                   "-movflags", "+faststart", s.path});
    return command;
}

bool start_video(const VideoSettings& settings, VideoPipe& video, std::string& error)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe for ffmpeg: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    // The capture ignores SIGPIPE to hear of a dead ffmpeg as an error;
    // ffmpeg itself gets the usual dispositions back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    const std::vector<std::string> command = ffmpeg_command(settings);
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int result = posix_spawnp(&pid, "ffmpeg", &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(ends[0]);
    if (result != 0) {
        close(ends[1]);
        error = std::string("cannot run ffmpeg (") + std::strerror(result) + "); install it to make videos";
        return false;
    }
    video.pid = pid;
    video.fd = ends[1];
    return true;
}

bool write_video_frame(VideoPipe& video, const Picture& frame, std::string& error)
{
    const std::uint8_t* bytes = frame.rgb.data();
    std::size_t left = frame.rgb.size();
    while (left > 0) {
        const ssize_t written = write(video.fd, bytes, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            error = std::string("ffmpeg stopped taking frames (") + std::strerror(errno) + ")";
            return false;
        }
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

bool finish_video(VideoPipe& video, std::string& error)
{
    if (video.fd >= 0) {
        close(video.fd);
        video.fd = -1;
    }
    if (video.pid < 0) {
        return true;
    }
    int status = 0;
    pid_t waited = -1;
    do {
        waited = waitpid(video.pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    video.pid = -1;
    if (waited < 0) {
        error = std::string("lost track of ffmpeg: ") + std::strerror(errno);
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = WIFEXITED(status) ? "ffmpeg failed with status " + std::to_string(WEXITSTATUS(status))
                                  : "ffmpeg was killed by signal " + std::to_string(WTERMSIG(status));
        return false;
    }
    return true;
}

}  // namespace capture
