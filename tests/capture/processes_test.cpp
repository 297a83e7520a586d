// The capture in several processes: a stop signal sent to the capture
// alone, a segment that dies, and the folders and pipes around them. Each
// case ends with nothing under the asked-for name and no hidden file left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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

}  // namespace
