// Seeking and segments draw exactly what a run from the start draws. The
// reference is a sequence from the start, every frame drawn whole in one
// process; stills taken after seeks (in one process and in several), a
// segmented sequence and a segmented lossless video must match it byte for
// byte, in every scene and on both sides of every boundary.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/capture/capture_support.h"
#include "tools/capture/picture.h"

using namespace capture_test;
using capture::Picture;

namespace {

const int fps = 20;   // frames fall on every 50 ms, so each time below is a frame of the grid
const char* const frame_size = "64x48";

std::string show_options()
{
    return std::string("--quiet -C '") + SHOW_DIR + "' --size " + frame_size + " --fps " + std::to_string(fps);
}

std::string reference_frame(int ms)
{
    char name[64];
    std::snprintf(name, sizeof name, "frame-%06d.png", ms * fps / 1000);
    return name;
}

std::string still_name(int ms)
{
    char name[64];
    std::snprintf(name, sizeof name, "at-%06dms.png", ms);
    return name;
}

// The reference: every frame from the start up to `to_ms` drawn whole, in
// one process, in the test's own folder.
fs::path reference(const fs::path& dir, const std::string& to)
{
    const fs::path all = dir / "reference";
    const Outcome r = capture_in(dir, show_options() + " --jobs 1 --to " + to + " --sequence reference");
    EXPECT_EQ(r.status, 0) << r.err;
    return all;
}

// Inside each scene; the last frame of each scene and the first of the
// next (a time on a boundary belongs to the earlier scene), among them the
// first frames of the tunnels and the puzzle, whose motion advances per
// frame; the spinning cube's depth jumps (its only state kept between
// frames) and the frames after them; the start of its flight.
const int moments_ms[] = {
    6000,   13000,  13050,  30000,  52000,  52050,  55300,  55350,  60000,  68500,
    68550,  80000,  84450,  84500,  84550,  100000, 115000, 115050, 125000, 136000,
    136050, 150000, 168600, 168650, 190000, 205000, 205050, 215000, 224950,
};

// Under the sanitizers a frame costs several times as much, and the whole
// show's stills took more than five minutes on a busy machine. There the
// stills stop at the cube lattice's first frame: three scenes, both sides of
// two boundaries, the cube's depth jumps, drawn by the same seeking and
// segment code as the rest. Every scene's stills are compared in the plain
// build, and the sanitized build draws the whole show in its own capture.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SANITIZED_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SANITIZED_BUILD 1
#endif
#ifdef SANITIZED_BUILD
const int last_moment_ms = 84550;
const char* const reference_to = "84600ms";   // the end of a range is not drawn
#else
const int last_moment_ms = 224950;   // the show's last frame
const char* const reference_to = "end";
#endif

void expect_same_file(const fs::path& a, const fs::path& b)
{
    const std::string left = slurp(a);
    EXPECT_FALSE(left.empty()) << a << " is missing";
    EXPECT_TRUE(left == slurp(b)) << a.filename() << " differs from " << b.filename();
}

TEST(CaptureSeek, StillsAfterASeekMatchAFullRunInEveryScene)
{
    const fs::path all = reference(scratch(), reference_to);
    ASSERT_TRUE(fs::exists(all / reference_frame(last_moment_ms)));
    std::vector<int> moments;
    std::string frames;
    for (int ms : moments_ms) {
        if (ms <= last_moment_ms) {
            moments.push_back(ms);
            frames += " --frame " + std::to_string(ms) + "ms";
        }
    }
    // One process seeking from still to still, and four whose segments each
    // seek to their own first still.
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        const fs::path dir = all.parent_path();
        const std::string stills = std::string("stills-") + jobs;
        const Outcome r = capture_in(dir, show_options() + " --jobs " + jobs + frames + " --dir " + stills);
        ASSERT_EQ(r.status, 0) << r.err;
        for (int ms : moments) {
            SCOPED_TRACE(ms);
            expect_same_file(dir / stills / still_name(ms), all / reference_frame(ms));
        }
    }
}

// A sequence and a lossless video of a stretch across a scene boundary,
// drawn in segments, hold the same frames as the reference.
TEST(CaptureSeek, SegmentsJoinIntoTheFramesOfOneProcess)
{
    const fs::path dir = scratch();
    const fs::path all = reference(dir, "53.5");
    const int from_ms = 51000;
    const int to_ms = 53500;
    const std::string range = " --from " + std::to_string(from_ms) + "ms --to " + std::to_string(to_ms) + "ms";
    for (const char* jobs : {"1", "2", "3"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        const std::string seq = std::string("seq-") + jobs;
        const Outcome r = capture_in(dir, show_options() + " --jobs " + jobs + range + " --sequence " + seq +
                                              " --lossless --silent --video v-" + jobs + ".mkv");
        ASSERT_EQ(r.status, 0) << r.err;
        const int frames = (to_ms - from_ms) * fps / 1000;
        for (int k = 0; k < frames; ++k) {
            char name[64];
            std::snprintf(name, sizeof name, "frame-%06d.png", k);
            expect_same_file(dir / seq / name, all / reference_frame(from_ms + k * 1000 / fps));
        }
        EXPECT_FALSE(fs::exists(dir / seq / reference_frame(to_ms - from_ms)));
    }
    const std::vector<std::string> one = frame_hashes(dir / "v-1.mkv");
    EXPECT_EQ(one.size(), 50u);
    EXPECT_EQ(frame_hashes(dir / "v-2.mkv"), one);
    EXPECT_EQ(frame_hashes(dir / "v-3.mkv"), one);
}

bool all_black(const Picture& p, int left, int top, int width, int height)
{
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            const std::uint8_t* c = &p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3];
            if (c[0] != 0 || c[1] != 0 || c[2] != 0) {
                return false;
            }
        }
    }
    return !p.rgb.empty();
}

// --fit pad: the 4:3 picture, as drawn at its own size, in the middle of
// black bars, in a still and in a lossless video alike.
TEST(CaptureSeek, APaddedFrameHoldsThePictureBetweenBlackBars)
{
    const fs::path dir = scratch();
    const fs::path all = reference(dir, "30.05");
    struct Case {
        const char* size;
        int left, top;   // where the 64 x 48 picture lies
    };
    const Case cases[] = {{"84x48", 10, 0}, {"64x60", 0, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const Outcome r = capture_in(dir, std::string("--quiet -C '") + SHOW_DIR + "' --fps " + std::to_string(fps) +
                                              " --size " + c.size + " --fit pad --frame 30 --from 30 --to 30.05" +
                                              " --lossless --silent --video v.mkv");
        ASSERT_EQ(r.status, 0) << r.err;
        Picture padded;
        Picture plain;
        std::string error;
        ASSERT_TRUE(capture::read_png((dir / still_name(30000)).string(), padded, error)) << error;
        ASSERT_TRUE(capture::read_png((all / reference_frame(30000)).string(), plain, error)) << error;
        const int right = padded.width - c.left - plain.width;
        const int bottom = padded.height - c.top - plain.height;
        EXPECT_EQ(right, c.left);
        EXPECT_EQ(bottom, c.top);
        for (int y = 0; y < plain.height; ++y) {
            const std::uint8_t* inside = &padded.rgb[(static_cast<std::size_t>(c.top + y) * padded.width + c.left) * 3];
            const std::uint8_t* own = &plain.rgb[static_cast<std::size_t>(y) * plain.width * 3];
            ASSERT_TRUE(std::equal(own, own + plain.width * 3, inside)) << "row " << y;
        }
        EXPECT_TRUE(all_black(padded, 0, 0, c.left, padded.height));
        EXPECT_TRUE(all_black(padded, padded.width - right, 0, right, padded.height));
        EXPECT_TRUE(all_black(padded, 0, 0, padded.width, c.top));
        EXPECT_TRUE(all_black(padded, 0, padded.height - bottom, padded.width, bottom));
        // The video's one frame is the same picture.
        ASSERT_EQ(run_in(dir, "ffmpeg -v error -y -i v.mkv -frames:v 1 -f rawvideo -pix_fmt rgb24 frame.rgb").status, 0);
        EXPECT_TRUE(slurp(dir / "frame.rgb") == std::string(padded.rgb.begin(), padded.rgb.end()));
    }
}

}  // namespace
