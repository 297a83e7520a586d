// ostrel-capture run as a program on small captures: stills that repeat
// byte for byte and show their scene, a video with the music looped and cut
// to length, and a capture to the end that the outro itself ends.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <array>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/capture/capture_support.h"
#include "tools/capture/picture.h"

namespace fs = std::filesystem;
using capture::Picture;
using namespace capture_test;

namespace {

// ---- stills ----

using PictureCheck = std::function<void(const Picture&)>;

std::array<int, 3> pixel(const Picture& p, int x, int y)
{
    const std::uint8_t* c = &p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3];
    return {c[0], c[1], c[2]};
}

void all_black(const Picture& p)
{
    for (std::size_t i = 0; i < p.rgb.size(); ++i) {
        ASSERT_EQ(p.rgb[i], 0) << "at byte " << i;
    }
}

// The title card lies at depth -3, where the view is 3 tan 22.5 deg = 1.243
// high either side of the centre against the card's 1.2: it falls short of
// the frame's edges by a black border of about 1.7 % all round.
void title_card_in_a_black_border(const Picture& p)
{
    const std::array<int, 3> black = {0, 0, 0};
    for (int x : {0, p.width / 2, p.width - 1}) {
        EXPECT_EQ(pixel(p, x, 0), black) << "top edge at " << x;
        EXPECT_EQ(pixel(p, x, p.height - 1), black) << "bottom edge at " << x;
    }
    for (int y : {0, p.height / 2, p.height - 1}) {
        EXPECT_EQ(pixel(p, 0, y), black) << "left edge at " << y;
        EXPECT_EQ(pixel(p, p.width - 1, y), black) << "right edge at " << y;
    }
    EXPECT_NE(pixel(p, p.width / 2, p.height / 2), black) << "the card itself";
    EXPECT_NE(pixel(p, p.width / 8, p.height / 8), black) << "the card near its corner";
}

struct SceneMoment {
    const char* time;        // as given on the command line
    const char* file;
    const char* label;       // time and scene, as the capture reports them
    PictureCheck check;      // what the scene shows; none until the scene is drawn
};

// One moment inside each scene. Add a check here as each scene is drawn.
const SceneMoment scene_moments[] = {
    {"6", "at-006000ms.png", "0:06.000  intro", title_card_in_a_black_border},
    {"30", "at-030000ms.png", "0:30.000  tunnel A", nullptr},
    {"60", "at-060000ms.png", "1:00.000  spinning cube", nullptr},
    {"100", "at-100000ms.png", "1:40.000  cube lattice", nullptr},
    {"125", "at-125000ms.png", "2:05.000  sliding puzzle", nullptr},
    {"150", "at-150000ms.png", "2:30.000  tunnel B", nullptr},
    {"190", "at-190000ms.png", "3:10.000  blobs", nullptr},
    {"218", "at-218000ms.png", "3:38.000  outro", all_black},
    // A moment between two frames of the grid, drawn as a frame of its own.
    {"6.001", "at-006001ms.png", "0:06.001  intro", title_card_in_a_black_border},
};

TEST(CaptureRun, StillsComeFromTheirSceneAndRepeatByteForByte)
{
    const fs::path dir = scratch();
    std::string arguments = "--size 160x120 --fps 20 --quiet";
    for (const SceneMoment& m : scene_moments) {
        arguments += std::string(" --frame ") + m.time;
    }
    const Outcome first = capture_in(dir, arguments + " --dir first");
    const Outcome second = capture_in(dir, arguments + " --dir second");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    for (const SceneMoment& m : scene_moments) {
        SCOPED_TRACE(m.label);
        EXPECT_NE(first.out.find(std::string("first/") + m.file + "  " + m.label + "\n"), std::string::npos)
            << first.out;
        const std::string a = slurp(dir / "first" / m.file);
        ASSERT_FALSE(a.empty());
        EXPECT_TRUE(a == slurp(dir / "second" / m.file)) << "differs between runs";
        Picture picture;
        std::string error;
        ASSERT_TRUE(capture::read_png((dir / "first" / m.file).string(), picture, error)) << error;
        EXPECT_EQ(picture.width, 160);
        EXPECT_EQ(picture.height, 120);
        if (m.check) {
            m.check(picture);
        }
    }
}

// A moment between two grid frames is played as a frame of its own, whose
// idle call moves the tunnels and the puzzle a step: every still after it
// in the same process used to come out a step ahead of the same still
// asked alone. Each moment must give the same picture whatever else the
// run asks for, with one process or several.
TEST(CaptureRun, AStillIsTheSameWhateverElseIsAsked)
{
    const fs::path dir = scratch();
    const std::string show = std::string("-C '") + SHOW_DIR + "' --size 64x48 --fps 20 --quiet";
    // Tunnel A and the puzzle, which advance per frame; 20010 and 20020 lie
    // between grid frames (50 ms apart), 30000 and 125000 on them.
    const char* const moments[] = {"20010ms", "20020ms", "30000ms", "125010ms", "125000ms"};
    std::string all;
    for (const char* m : moments) {
        const Outcome alone = run_in(dir, std::string(CAPTURE_PROGRAM) + " " + show + " --dir alone --frame " + m);
        ASSERT_EQ(alone.status, 0) << alone.err;
        all += std::string(" --frame ") + m;
    }
    for (const char* jobs : {"1", "2", "3"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        const std::string together = std::string("together-") + jobs;
        const Outcome r = run_in(dir, std::string(CAPTURE_PROGRAM) + " " + show + " --jobs " + jobs + " --dir " +
                                          together + all);
        ASSERT_EQ(r.status, 0) << r.err;
        for (const auto& entry : fs::directory_iterator(dir / "alone")) {
            SCOPED_TRACE(entry.path().filename());
            const std::string still = slurp(dir / together / entry.path().filename());
            ASSERT_FALSE(still.empty());
            EXPECT_TRUE(still == slurp(entry.path())) << "differs from the same moment asked alone";
        }
    }
}

// ---- video ----

struct VideoCase {
    const char* arguments;
    int frames;
    int width, height;
    double seconds;
};

TEST(CaptureRun, VideoHasTheMusicLoopedAndCutToItsLength)
{
    const fs::path dir = scratch();
    // One second of music: the video must loop it.
    ASSERT_EQ(run_in(dir, "ffmpeg -v error -f lavfi -i sine=frequency=440:duration=1 -ac 2 -c:a libvorbis 0409.ogg").status, 0);
    const VideoCase cases[] = {
        {"--to 3 --fps 10 --size 64x48", 30, 64, 48, 3.0},
        {"--from 1.5 --to 3.5 --fps 12 --size 64x48", 24, 64, 48, 2.0},
        // H.264 wants even sides: an odd size gets a black edge.
        {"--to 1 --fps 10 --size 65x49", 10, 66, 50, 1.0},
    };
    for (const VideoCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome r = capture_in(dir, std::string("--video v.mp4 --quiet ") + c.arguments);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("music from 0409.ogg"), std::string::npos) << r.out;
        const auto video = probe(dir / "v.mp4");
        EXPECT_EQ(video.count("v.codec_name") ? video.at("v.codec_name") : "", "h264");
        EXPECT_EQ(number(video, "v.nb_read_frames"), c.frames);
        EXPECT_EQ(number(video, "v.width"), c.width);
        EXPECT_EQ(number(video, "v.height"), c.height);
        EXPECT_NEAR(number(video, "v.duration"), c.seconds, 1e-3);
        EXPECT_NEAR(number(video, "a.duration"), c.seconds, 0.03) << "the music, looped and cut";
        EXPECT_NEAR(number(video, "format.duration"), c.seconds, 0.03);
    }
}

TEST(CaptureRun, RefusesWhatItCannotDoBeforeDrawing)
{
    const fs::path dir = scratch();
    struct Case {
        const char* arguments;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"--frame 3:46", 2, "--frame 3:46.000 is past the end of the show (3:45.000)"},
        {"--video v.mp4 --music missing.ogg", 2, "the music missing.ogg cannot be read"},
        {"--frame 1 --show-dir missing", 1, "cannot enter the show folder missing"},
        {"--wat", 2, "unknown option '--wat'"},
        // Refused before the drawing, not by the join of the segments at the end.
        {"--video v.webm --jobs 2 --fps 4 --size 32x24", 2, "--video v.webm: name the video .mp4"},
    };
    for (const Case& c : cases) {
        const Outcome r = capture_in(dir, c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("frames drawn"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "v.mp4"));
        EXPECT_FALSE(fs::exists(dir / "v.webm"));
    }
}

// ---- where the show's files are read from ----

TEST(CaptureRun, WithoutAShowFolderItReadsHereOnlyWhenHereIsOneAndSaysWhichItUsed)
{
    const fs::path dir = scratch();
    const std::string program = std::string(CAPTURE_PROGRAM) + " --frame 0.1 --size 32x24 --quiet --dir out";
    const std::string installed = (fs::path(CAPTURE_PROGRAM).parent_path() / ".." / "share" / "ostrel").lexically_normal();
    ASSERT_FALSE(fs::exists(installed)) << "an install beside the build folder";
    const std::string refusal_end = ", the installed show folder " + installed +
                                    " holds none of the show's files; name the folder that holds them with -C DIR\n";

    // Nothing anywhere, then stray things named like the show's files (a
    // 1.png of one's own, then beside it a folder named 2.png): one line
    // naming both folders and -C, nothing drawn.
    struct Case {
        const char* stray;
        bool is_folder;
        const char* held;
    };
    const Case strays[] = {
        {nullptr, false, "none of the show's files"},
        {"1.png", false, "1 of the show's 20 files"},
        {"2.png", true, "1 of the show's 20 files"},
    };
    for (const Case& c : strays) {
        if (c.stray != nullptr && c.is_folder) {
            fs::create_directory(dir / c.stray);
        } else if (c.stray != nullptr) {
            std::ofstream(dir / c.stray) << "a picture of one's own";
        }
        const Outcome refused = run_in(dir, program);
        EXPECT_EQ(refused.status, 1) << (c.stray ? c.stray : "nothing");
        EXPECT_EQ(refused.err, "ostrel-capture: no show folder: the current folder " + dir.string() + " holds " +
                                   c.held + refusal_end);
        EXPECT_FALSE(fs::exists(dir / "out"));
    }

    // Every file of the show here: drawn from here, which it names.
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const fs::directory_entry& file : fs::directory_iterator(SHOW_DIR)) {
        fs::copy(file.path(), dir / file.path().filename());
    }
    const Outcome here = run_in(dir, program);
    EXPECT_EQ(here.status, 0) << here.err;
    EXPECT_EQ(here.err, "ostrel-capture: reading the show from the current folder " + dir.string() + "\n");
    EXPECT_TRUE(fs::exists(dir / "out" / "at-000100ms.png"));

    const Outcome version = run_in(dir, std::string(CAPTURE_PROGRAM) + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("ostrel-capture ") + OSTREL_VERSION + "\n");
}

// ---- to the end of the show ----

TEST(CaptureRun, TheOutroEndsACaptureToTheEndWithEveryFileComplete)
{
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        const fs::path dir = scratch() / jobs;
        fs::create_directories(dir);
        // No 0409.ogg here: the video is silent, and says so.
        const Outcome r = capture_in(dir, std::string("--jobs ") + jobs +
                                              " --fps 4 --size 64x48 --video show.mp4 --sequence seq "
                                              "--storyboard board.png --board-frames 8 --board-columns 4");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("no 0409.ogg in the show folder, so the video is silent"), std::string::npos) << r.err;
        // Not a terminal: no bar, one summary line.
        EXPECT_EQ(r.err.find('\r'), std::string::npos);
        if (std::string(jobs) == "1") {
            EXPECT_NE(r.err.find("ostrel-capture: 901 frames drawn in "), std::string::npos) << r.err;
        } else {
            EXPECT_NE(r.err.find(" frames drawn in "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(" by 2 processes"), std::string::npos) << r.err;
        }

        const auto video = probe(dir / "show.mp4");
        EXPECT_EQ(number(video, "v.nb_read_frames"), 900);
        EXPECT_NEAR(number(video, "format.duration"), 225.0, 1e-3);
        EXPECT_EQ(video.count("a.codec_type"), 0u) << "a sound track";
        EXPECT_NE(r.out.find("wrote show.mp4  64x48, 4 fps, 3:45.000, silent\n"), std::string::npos) << r.out;

        EXPECT_TRUE(fs::exists(dir / "seq" / "frame-000899.png"));
        EXPECT_FALSE(fs::exists(dir / "seq" / "frame-000900.png"));
        EXPECT_NE(r.out.find("wrote 900 frames to seq\n"), std::string::npos) << r.out;

        Picture board;
        std::string error;
        ASSERT_TRUE(capture::read_png((dir / "board.png").string(), board, error)) << error;
        EXPECT_EQ(board.width, 8 + 4 * 248);
        EXPECT_EQ(board.height, 8 + 2 * (180 + 20 + 8));
        EXPECT_NE(r.out.find("wrote board.png  8 frames\n"), std::string::npos) << r.out;
    }
}

}  // namespace
