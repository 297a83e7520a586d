// The capture in several processes: a stop signal sent to the capture
// alone, a segment that dies, and the folders and pipes around them. Each
// case ends with nothing under the asked-for name and no hidden file left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/capture/capture_support.h"

using namespace capture_test;

namespace {

// The whole show at a small size: long enough that a capture stopped early
// never reaches its last frame.
const std::vector<std::string> long_capture = {"--fps", "20", "--size", "64x48", "--jobs", "2",
                                               "--video", "v.mp4", "--silent", "--sequence", "seq"};
const char* const last_frame = "frame-004499.png";

std::vector<pid_t> children_of(pid_t pid)
{
    std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> children;
    for (pid_t child = 0; list >> child;) {
        children.push_back(child);
    }
    return children;
}

// Ended: no such process, or one that only waits to be reaped.
bool gone(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return true;
    }
    const std::size_t after_name = line.rfind(')');
    return after_name != std::string::npos && line.compare(after_name + 2, 1, "Z") == 0;
}

void expect_nothing_left(const fs::path& dir)
{
    EXPECT_FALSE(fs::exists(dir / "v.mp4"));
    for (const fs::path& folder : {dir, dir / "seq"}) {
        const std::vector<std::string> hidden = fs::exists(folder) ? hidden_files(folder) : std::vector<std::string>{};
        EXPECT_TRUE(hidden.empty()) << folder << ": " << hidden.front();
    }
}

// Sent to the capture's own process, not its group (as `kill PID` or a
// desktop session sends it): the capture and its segments end at once,
// whatever the capture was doing when the signal came. It used to be
// noted and then missed while the capture read its segments' progress,
// and the segments ran on to their end.
TEST(CaptureProcesses, AStopSignalToTheCaptureAloneEndsItAndItsSegmentsAtOnce)
{
    const int attempts = 4;   // the signal comes at a different point of the capture's loop each time
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        for (int attempt = 0; attempt < attempts; ++attempt) {
            SCOPED_TRACE(std::string(strsignal(sig)) + ", attempt " + std::to_string(attempt));
            const fs::path dir = scratch() / (std::to_string(sig) + "-" + std::to_string(attempt));
            fs::create_directories(dir);
            const pid_t pid = start_capture(dir, long_capture);
            ASSERT_TRUE(wait_for_file(dir / "seq" / "frame-000020.png", pid)) << slurp(dir / "err.txt");
            const std::vector<pid_t> segments = children_of(pid);
            EXPECT_EQ(segments.size(), 2u);
            kill(pid, sig);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
            EXPECT_FALSE(fs::exists(dir / "seq" / last_frame)) << "the segments ran on to their end";
            for (pid_t segment : segments) {
                EXPECT_TRUE(gone(segment)) << "segment " << segment << " still runs";
            }
            expect_nothing_left(dir);
        }
    }
}

// A drawing process killed outright: noticed at once, not after the other
// segments have finished (it used to end the capture with status 1 and no
// word, minutes later). The others are ended, and one line says which part
// died and how.
TEST(CaptureProcesses, ASegmentThatDiesEndsTheCaptureAtOnceSayingWhichAndHow)
{
    const fs::path dir = scratch();
    const pid_t pid = start_capture(dir, long_capture);
    ASSERT_TRUE(wait_for_file(dir / "seq" / "frame-000020.png", pid)) << slurp(dir / "err.txt");
    const std::vector<pid_t> segments = children_of(pid);
    ASSERT_EQ(segments.size(), 2u);
    kill(segments.front(), SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    const std::string said = slurp(dir / "err.txt");
    EXPECT_NE(said.find("ostrel-capture: the process drawing "), std::string::npos) << said;
    EXPECT_NE(said.find(" was killed by signal 9 (Killed)\n"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(dir / "seq" / last_frame)) << "the other segment ran on to its end";
    EXPECT_TRUE(gone(segments.back())) << "the other segment still runs";
    expect_nothing_left(dir);
}

// Root may write anywhere: a read-only folder is tried as an ordinary user.
std::string as_user()
{
    return geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
}

// The working folder a storyboard in segments needs, in a temporary folder
// that is missing, a file, or read-only; and a capture started in a folder
// that has been removed. Each used to abort with std::filesystem's
// exception (status 134) and leave the storyboard's hidden file behind.
TEST(CaptureProcesses, AFolderItCannotUseIsOneLineAndNothingLeft)
{
    const fs::path dir = scratch();
    fs::permissions(dir, fs::perms::all);
    std::ofstream(dir / "a-file") << "not a folder";
    fs::create_directories(dir / "read-only");
    fs::permissions(dir / "read-only", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                           fs::perms::others_exec | fs::perms::group_read | fs::perms::group_exec);
    const std::string program = std::string(CAPTURE_PROGRAM) + " -C '" + SHOW_DIR + "'" +
                                " --jobs 2 --fps 4 --size 32x24 --to 4 --storyboard board.png --board-frames 4";
    struct Case {
        std::string command;
        std::string message;
    };
    const Case cases[] = {
        {"TMPDIR=/nonexistent " + program,
         "cannot make a working folder in /nonexistent (the temporary folder): No such file or directory"},
        {"TMPDIR=a-file " + program, "cannot make a working folder in " + (dir / "a-file").string() + " (the temporary folder): Not a directory"},
        {"TMPDIR=read-only " + as_user() + program,
         "cannot make a working folder in " + (dir / "read-only").string() + " (the temporary folder): Permission denied"},
        {"(mkdir removed && cd removed && rmdir ../removed && " + program + ")",
         "cannot use the current folder (No such file or directory; was it removed?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const Outcome r = run_in(dir, c.command);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "ostrel-capture: " + c.message + "\n");
        EXPECT_TRUE(hidden_files(dir).empty()) << hidden_files(dir).front();
        EXPECT_FALSE(fs::exists(dir / "board.png"));
    }
}

// The video's folder made read-only while the segments draw: the video
// cannot be renamed into place, nor can what was half written be removed.
// Two lines say both, where it used to abort.
TEST(CaptureProcesses, AnOutputFolderMadeReadOnlyMidRunIsTold)
{
    const fs::path dir = scratch();
    fs::permissions(dir, fs::perms::all);
    fs::create_directories(dir / "out");
    fs::permissions(dir / "out", fs::perms::all);
    const std::string command = as_user() + CAPTURE_PROGRAM + " -C '" + SHOW_DIR +
                                "' --jobs 2 --fps 4 --size 32x24 --silent --video out/v.mp4 --quiet";
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string line = "cd '" + dir.string() + "' && exec " + command + " >out.txt 2>err.txt";
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    bool working = false;
    while (!working && waitpid(pid, nullptr, WNOHANG) == 0) {
        for (const std::string& name : hidden_files(dir / "out")) {
            working = working || name.compare(0, 16, ".ostrel-capture-") == 0;
        }
    }
    ASSERT_TRUE(working) << "the capture ended before its segments started";
    fs::permissions(dir / "out", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    fs::permissions(dir / "out", fs::perms::all);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    const std::string said = slurp(dir / "err.txt");
    EXPECT_NE(said.find("ostrel-capture: cannot write out/v.mp4: Permission denied\n"), std::string::npos) << said;
    EXPECT_NE(said.find("ostrel-capture: could not remove what it had half written: "), std::string::npos) << said;
    EXPECT_EQ(said.find("terminate"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(dir / "out" / "v.mp4"));
}

// A storyboard written to standard output, whose reader goes away: one
// line, status 1, the working folder gone, as with one process. It used to
// be killed by SIGPIPE (status 141) with no word, its working folder left.
TEST(CaptureProcesses, AReaderThatGoesAwayIsOneLineAndNothingLeft)
{
    const fs::path dir = scratch();
    fs::create_directories(dir / "tmp");
    // A sheet of 24 cells is larger than the pipe holds: the write meets the closed end.
    const Outcome r = run_in(dir, "(TMPDIR=tmp " + std::string(CAPTURE_PROGRAM) + " -C '" + SHOW_DIR +
                                      "' --jobs 2 --fps 4 --to 20 --quiet --storyboard /dev/stdout 2>said.txt;"
                                      " echo $? >status.txt) | head -c 100 >/dev/null");
    EXPECT_EQ(slurp(dir / "status.txt"), "1\n");
    EXPECT_EQ(slurp(dir / "said.txt"), "ostrel-capture: cannot write /dev/stdout: Broken pipe\n");
    // (A TMPDIR relative to where the capture started: the segments, which
    // draw from inside the show folder, used to look for it there.)
    EXPECT_TRUE(fs::is_empty(dir / "tmp")) << "the working folder was left";
}

// Any name that works with one process works with several: the parts of a
// video in segments were joined through a list that named them by the
// user's folder, so a quote in it failed after all the drawing
// ("Impossible to open '…/its'").
TEST(CaptureProcesses, AVideoInSegmentsTakesAnyNameOneProcessTakes)
{
    const fs::path dir = scratch();
    for (const char* folder : {"it's here", "a\nnewline", "a 'quoted' \"name\""}) {
        SCOPED_TRACE(folder);
        fs::create_directories(dir / folder);
        const std::string video = std::string(folder) + "/v.mp4";
        const pid_t pid = start_capture(dir, {"--jobs", "2", "--fps", "10", "--size", "32x24", "--from", "1", "--to",
                                              "3", "--silent", "--quiet", "--video", video});
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(dir / "err.txt");
        EXPECT_EQ(number(probe(dir / video), "v.nb_read_frames"), 20);
        EXPECT_TRUE(hidden_files(dir / folder).empty()) << hidden_files(dir / folder).front();
    }
}

// Without ffmpeg a video cannot be made: one line, once, before anything is
// drawn, whatever the number of processes, and nothing left. One process
// used to leave the video's hidden file behind; two said it twice.
TEST(CaptureProcesses, WithoutFfmpegOneLineOnceAndNothingLeft)
{
    const fs::path dir = scratch();
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        const Outcome r = run_in(dir, std::string("PATH=/nonexistent ") + CAPTURE_PROGRAM + " -C '" + SHOW_DIR +
                                          "' --fps 4 --size 32x24 --to 3 --video v.mp4 --jobs " + jobs);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "ostrel-capture: cannot run ffmpeg (No such file or directory); install it to make videos\n");
        EXPECT_TRUE(hidden_files(dir).empty()) << hidden_files(dir).front();
    }
}

// A small file system of its own, mounted for one test (root only) and
// unmounted when it ends.
struct SmallDisk {
    fs::path where;
    bool mounted = false;
    explicit SmallDisk(const fs::path& folder) : where(folder)
    {
        fs::create_directories(where);
        mounted = geteuid() == 0 && std::system(("mount -t tmpfs -o size=4m tmpfs '" + where.string() + "'").c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted) {
            std::system(("umount '" + where.string() + "'").c_str());
        }
    }
};

// A disk that fills while the video is written: one line saying what
// failed and where, whatever the number of processes, and nothing left on
// it. With segments it used to end with status 1 and no word (each
// segment's messages went to files on the full disk); with one, ffmpeg's
// three lines and two of the capture's.
TEST(CaptureProcesses, AFullDiskIsOneLineWhateverTheNumberOfProcesses)
{
    const fs::path dir = scratch();
    const SmallDisk disk(dir / "full");
    if (!disk.mounted) {
        GTEST_SKIP() << "mounting a small file system needs root";
    }
    struct Case {
        const char* jobs;
        const char* video;
        const char* encoding;
    };
    const Case cases[] = {
        {"1", "full/v.mkv", "--lossless"},
        {"2", "full/v.mkv", "--lossless"},
        {"2", "full/v.mp4", "--quality 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.video) + " --jobs " + c.jobs);
        const Outcome r = run_in(dir, std::string(CAPTURE_PROGRAM) + " -C '" + SHOW_DIR +
                                          "' --fps 10 --size 320x240 --to 60 --quiet --silent " + c.encoding +
                                          " --video " + c.video + " --jobs " + c.jobs);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.compare(0, 31 + std::strlen(c.video), std::string("ostrel-capture: cannot write ") + c.video + ": "), 0)
            << r.err;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(fs::is_empty(disk.where)) << "left on the disk: " << fs::directory_iterator(disk.where)->path();
    }
}

// An odd track the program plays (a run of its pages with bad checksums):
// ffmpeg complains of every bad page each time the music loops. Its first
// message comes through as one line of the capture's with how many more
// there were; ffmpeg's own lines used to flood the terminal (one such file
// printed "CRC mismatch" 335 times).
TEST(CaptureProcesses, FfmpegsMessagesAreOneLineWithHowManyMore)
{
    const fs::path dir = scratch();
    ASSERT_EQ(run_in(dir, "ffmpeg -v error -f lavfi -i sine=frequency=440:duration=20 -ac 2 -c:a libvorbis good.ogg").status,
              0);
    // A byte spoilt inside every page of the middle of the track, the first
    // and last pages left whole, as the program's check wants them.
    std::string track = slurp(dir / "good.ogg");
    for (std::size_t page = track.find("OggS"); page != std::string::npos; page = track.find("OggS", page + 4)) {
        if (page > track.size() / 5 && page < track.size() * 4 / 5) {
            track[page + 60] = static_cast<char>(track[page + 60] ^ 0xFF);
        }
    }
    std::ofstream(dir / "0409.ogg", std::ios::binary) << track;
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        const Outcome r = capture_in(dir, std::string("--fps 10 --size 32x24 --to 20 --quiet --video v.mp4 --jobs ") + jobs);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("\n["), std::string::npos) << "ffmpeg's own lines:\n" << r.err;
        EXPECT_NE(r.err.find("ostrel-capture: ffmpeg said: [ogg @ "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("CRC mismatch! (and "), std::string::npos) << r.err;
        // (The scratch folder holds no images: each says so, once.)
        const std::size_t images = r.err.rfind("could not load image cred...\n");
        ASSERT_NE(images, std::string::npos) << r.err;
        const std::string rest = r.err.substr(images + 29);
        EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 1) << rest;
    }
}

// --jobs 256 on a small machine: it used to start a process for each
// frame up to 256 (75 processes and 5 GB within 18 s for a whole video).
// Now at most one a core, and one line says so.
TEST(CaptureProcesses, MoreProcessesThanPayAreBoundedAndSaid)
{
    const fs::path dir = scratch();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const Outcome r = run_in(dir, std::string(CAPTURE_PROGRAM) + " -C '" + SHOW_DIR +
                                      "' --fps 20 --size 32x24 --to 0.4 --sequence seq --jobs 256");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.compare(0, 29, "ostrel-capture: drawing with "), 0) << r.err;
    EXPECT_NE(r.err.find(", not 256: "), std::string::npos) << r.err;
    const std::size_t by = r.err.find(" by ");
    const unsigned processes = by == std::string::npos ? 1u : static_cast<unsigned>(std::atoi(r.err.c_str() + by + 4));
    EXPECT_GE(processes, 1u);
    EXPECT_LE(processes, cores) << r.err;
    EXPECT_TRUE(fs::exists(dir / "seq" / "frame-000007.png"));
}

}  // namespace
