// What the capture does when its outputs or its music go wrong: a file it
// writes is whole or absent, nothing it did not create is removed, music
// the program would not play leaves the video silent with one line saying
// why, and an output that cannot be written is told before any drawing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/capture/capture_support.h"
#include "tools/capture/picture.h"

using namespace capture_test;

namespace {

const char* const small = "-C . --fps 4 --size 32x24 --jobs 1";

void write_text(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// A failed write into a device or a pipe named by a link: libpng's own file
// writer removes the file it was given, which here is the link (and, run as
// root on the device itself, the device).
TEST(CaptureFaults, AFailedWriteNeverRemovesTheFileItWasGiven)
{
    const fs::path dir = scratch();
    fs::create_symlink("/dev/full", dir / "full");
    fs::create_symlink("/proc/self/fd/1", dir / "stdout");
    struct Case {
        const char* command;
        const char* link;
        const char* message;
    };
    const Case cases[] = {
        {"--storyboard full --board-frames 2 --to 1", "full", "cannot write full: No space left on device"},
        // Standard output a pipe whose reader has gone.
        {"--storyboard stdout --board-frames 2 --to 1 2>piped-err.txt | true", "stdout",
         "cannot write stdout: Broken pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const Outcome r = capture_in(dir, std::string(small) + " " + c.command);
        const std::string said = r.err + slurp(dir / "piped-err.txt");
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / c.link))) << "the link was removed";
    }
    struct stat info;
    ASSERT_EQ(stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// Stopped in the middle, by a signal it can handle or by one it cannot: no
// file under the asked-for name (a file already there stays as it was),
// every picture of the sequence whole, and after SIGTERM or SIGINT no
// temporary left either.
TEST(CaptureFaults, AStoppedCaptureLeavesNothingUnderTheAskedForName)
{
    for (int sig : {SIGTERM, SIGINT, SIGKILL}) {
        SCOPED_TRACE(strsignal(sig));
        const fs::path dir = scratch() / std::to_string(sig);
        fs::create_directories(dir);
        write_text(dir / "kept.mp4", "what was here before");
        for (int jobs : {1, 2}) {
            SCOPED_TRACE("--jobs " + std::to_string(jobs));
            const pid_t pid = start_capture(dir, {"--fps", "10", "--size", "64x48", "--video", "new.mkv",
                                                  "--lossless", "--sequence", "seq", "--jobs", std::to_string(jobs)});
            const pid_t pid2 = start_capture(dir, {"--fps", "10", "--size", "64x48", "--video", "kept.mp4",
                                                   "--silent", "--jobs", std::to_string(jobs)});
            ASSERT_TRUE(wait_for_file(dir / "seq" / "frame-000040.png", pid)) << "the capture never got going";
            kill(pid, sig);
            kill(pid2, sig);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFSIGNALED(status)) << "ended by itself before the signal";
            waitpid(pid2, nullptr, 0);
            // What the segments and ffmpeg still hold is let go as they end.
            wait_for_group_to_end(pid);
            wait_for_group_to_end(pid2);
            EXPECT_FALSE(fs::exists(dir / "new.mkv"));
            EXPECT_EQ(slurp(dir / "kept.mp4"), "what was here before");
            if (sig != SIGKILL) {
                EXPECT_TRUE(hidden_files(dir).empty()) << hidden_files(dir).front();
            }
            for (const auto& entry : fs::directory_iterator(dir / "seq")) {
                capture::Picture picture;
                std::string error;
                if (entry.path().filename().string()[0] == '.') {
                    EXPECT_EQ(sig, SIGKILL) << entry.path() << " left behind";
                    continue;
                }
                EXPECT_TRUE(capture::read_png(entry.path().string(), picture, error)) << error;
            }
            fs::remove_all(dir / "seq");
        }
    }
}

// What the capture said itself, without the images' messages.
std::string own_lines(const std::string& said)
{
    std::istringstream lines(said);
    std::string own;
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, 15, "ostrel-capture:") == 0) {
            own += line + "\n";
        }
    }
    return own;
}

// The first `count` Ogg pages of a track: for a Vorbis stream, the first
// holds its identification header, the second its comments and set-up.
std::string first_pages(const std::string& track, int count)
{
    std::size_t end = 0;
    for (int page = 0; page < count && end + 27 <= track.size(); ++page) {
        const std::size_t lacing = static_cast<unsigned char>(track[end + 26]);
        std::size_t body = 0;
        for (std::size_t i = 0; i < lacing; ++i) {
            body += static_cast<unsigned char>(track[end + 27 + i]);
        }
        end += 27 + lacing + body;
    }
    return track.substr(0, end);
}

// The show folder's 0409.ogg as the program treats it: what it would not
// play is left out, the video is silent and one line says why. A FIFO used
// to hang both the capture and ffmpeg.
TEST(CaptureFaults, MusicTheProgramWouldNotPlayLeavesTheVideoSilent)
{
    const fs::path dir = scratch();
    ASSERT_EQ(run_in(dir, "ffmpeg -v error -f lavfi -i sine=frequency=440:duration=1 -ac 2 -c:a libvorbis good.ogg")
                  .status,
              0);
    struct Case {
        const char* name;
        const char* make;   // a shell command making 0409.ogg
        const char* why;
    };
    const Case cases[] = {
        {"a FIFO", "mkfifo 0409.ogg", "is not a regular file"},
        {"a folder", "mkdir 0409.ogg", "is not a regular file"},
        {"text", "echo 'not music' > 0409.ogg", "is not an Ogg Vorbis file"},
        {"empty", ": > 0409.ogg", "is not an Ogg Vorbis file"},
        {"a track with zeros after it", "cat good.ogg > 0409.ogg && head -c 200000 /dev/zero >> 0409.ogg",
         "has no whole Ogg page near its end (followed by other bytes?)"},
        // The program plays it as far as it goes; ffmpeg fails to loop it.
        {"a track cut off inside its last page", "head -c $(($(stat -c %s good.ogg) - 100)) good.ogg > 0409.ogg",
         "is cut off inside its last page (the program plays what there is; ffmpeg cannot loop it)"},
        // The program plays them in silence; ffmpeg said "End of file" and
        // failed the capture after all the drawing.
        {"the stream's headers alone", "cp headers.ogg 0409.ogg", "holds no sound, only the stream's headers"},
        {"the first page alone", "cp first-page.ogg 0409.ogg", "holds no sound, only the stream's headers"},
    };
    write_text(dir / "headers.ogg", first_pages(slurp(dir / "good.ogg"), 2));
    write_text(dir / "first-page.ogg", first_pages(slurp(dir / "good.ogg"), 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "0409.ogg");
        ASSERT_EQ(run_in(dir, std::string("(") + c.make + ")").status, 0);
        const Outcome r = run_in(dir, std::string("timeout 120 ") + CAPTURE_PROGRAM + " " + small +
                                          " --to 1 --video v.mp4 --quiet");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(own_lines(r.err), std::string("ostrel-capture: 0409.ogg in the show folder ") + c.why +
                                        ", so the video is silent\n");
        EXPECT_NE(r.out.find("silent"), std::string::npos) << r.out;
        EXPECT_EQ(probe(dir / "v.mp4").count("a.codec_type"), 0u) << "a sound track";
    }
    // A good track is the sound track; named with --music, a bad one is refused.
    fs::remove_all(dir / "0409.ogg");
    fs::copy_file(dir / "good.ogg", dir / "0409.ogg");
    Outcome r = capture_in(dir, std::string(small) + " --to 1 --video v.mp4 --quiet");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(own_lines(r.err), "");
    EXPECT_EQ(probe(dir / "v.mp4").count("a.codec_type"), 1u);
    ASSERT_EQ(run_in(dir, "mkfifo pipe.ogg").status, 0);
    r = run_in(dir, std::string("timeout 120 ") + CAPTURE_PROGRAM + " " + small + " --to 1 --video w.mp4 --music pipe.ogg");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the music pipe.ogg is not a regular file; give another file or --silent"), std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir / "w.mp4"));
}

// Each output is checked before the drawing starts: nothing is drawn (the
// summary of frames drawn never comes) and nothing is left behind.
TEST(CaptureFaults, AnOutputThatCannotBeWrittenIsToldBeforeDrawing)
{
    const fs::path dir = scratch();
    fs::create_directories(dir / "locked");
    fs::create_directories(dir / "a-folder.mp4");
    fs::permissions(dir, fs::perms::all);
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Root may write anywhere: the locked folder is tried as an ordinary user.
    const std::string as_user = geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
        {"--frame 3:40 --dir locked", "cannot write into locked: Permission denied"},
        {"--to 3:40 --sequence locked", "cannot write into locked: Permission denied"},
        {"--to 3:40 --storyboard locked/board.png", "cannot write locked/board.png: Permission denied"},
        {"--to 3:40 --video locked/v.mp4", "cannot write locked/v.mp4: Permission denied"},
        {"--to 3:40 --video a-folder.mp4", "cannot write a-folder.mp4: it is a folder"},
        {"--frame 3:40 --video v.mp4 --storyboard locked/board.png", "cannot write locked/board.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome r = run_in(dir, as_user + CAPTURE_PROGRAM + " " + small + " " + c.arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("frames drawn"), std::string::npos) << r.err;
        EXPECT_TRUE(hidden_files(dir).empty()) << hidden_files(dir).front();
        EXPECT_FALSE(fs::exists(dir / "v.mp4"));
    }
}

}  // namespace
