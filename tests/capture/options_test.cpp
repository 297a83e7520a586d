// The command line: times, sizes, and the mistakes caught before drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/capture/options.h"

using namespace capture;
using cli::parse_size;

namespace {

struct TimeCase {
    const char* text;
    std::uint32_t ms;
};

TEST(CaptureOptions, ReadsTimesInEveryForm)
{
    // Some worked forms: 6.5 gives 6500, 1:30.25 gives 90 000 + 250 = 90 250, and 6500ms gives
    // 6500. end, 225 and 3:45 all give 225 000, the show's length.
    const TimeCase cases[] = {
        {"0", 0},          {"6", 6000},          {"6.5", 6500},       {"6.5s", 6500},   {"6.001", 6001},
        {"6.25", 6250},    {"6500ms", 6500},     {"0ms", 0},          {"1:30", 90000},  {"1:30.25", 90250},
        {"0:05", 5000},    {"3:45", 225000},     {"end", 225000},     {"225", 225000},
    };
    for (const TimeCase& c : cases) {
        // ms starts from a value that no case expects, so a parse that returned true without
        // writing its result, as could hide behind 0, fails the check.
        std::uint32_t ms = 12345;
        EXPECT_TRUE(parse_time(c.text, ms)) << c.text;
        EXPECT_EQ(ms, c.ms) << c.text;
    }
}

TEST(CaptureOptions, RefusesTimesThatAreNotWholeMilliseconds)
{
    // Refused forms: a fourth decimal (6.0001), a dot with no digits on one side, seconds after a
    // colon that are not two digits below 60 (1:5, 1:60), a unit with no number or with digits
    // after it (6s5), decimals together with ms, and 9999999999, whose milliseconds cannot fit in
    // a uint32_t.
    for (const char* text : {"", "-1", "6.0001", "1.", ".5", "1:5", "1:60", "1:", ":30", "abc", "6x", "ms", "s",
                             "6s5", "1.5ms", "9999999999"}) {
        std::uint32_t ms = 0;
        EXPECT_FALSE(parse_time(text, ms)) << "'" << text << "'";
    }
}

TEST(CaptureOptions, ReadsSizes)
{
    int w = 0;
    int h = 0;
    EXPECT_TRUE(parse_size("640x480", w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // Each side runs from 1 to 16384: 1x16384 passes and 16385x10 fails.
    EXPECT_TRUE(parse_size("1x16384", w, h));
    EXPECT_EQ(h, 16384);
    // The separator must be a lowercase x with nothing around it. A zero or missing side, a sign
    // or a space is refused.
    for (const char* text : {"0x480", "640x0", "640", "640x", "x480", "16385x10", "640X480", "-640x480", "64 x48"}) {
        EXPECT_FALSE(parse_size(text, w, h)) << text;
    }
}

TEST(CaptureOptions, TakesLongShortAndInlineForms)
{
    Options o;
    std::string error;
    // Short (-f 6), long with a separate value (--dir stills) and inline (--frame=1:00) forms mix
    // freely. The two frames are collected in frame_times in the order given.
    ASSERT_TRUE(parse_options({"-f", "6", "--frame=1:00", "--dir", "stills", "-s", "seq", "-b", "board.png",
                               "--board-frames=12", "--board-columns", "4", "-v", "show.mp4", "--music", "m.ogg",
                               "--from", "10", "--to=20.5", "--size", "320x240", "-r", "30", "-C", "build/show", "-q"},
                              o, error))
        << error;
    EXPECT_EQ(o.frame_times, (std::vector<std::uint32_t>{6000, 60000}));
    EXPECT_EQ(o.frame_dir, "stills");
    EXPECT_EQ(o.sequence_dir, "seq");
    EXPECT_EQ(o.storyboard_path, "board.png");
    EXPECT_EQ(o.board_frames, 12);
    EXPECT_EQ(o.board_columns, 4);
    EXPECT_EQ(o.video_path, "show.mp4");
    EXPECT_EQ(o.music_path, "m.ogg");
    EXPECT_EQ(o.from_ms, 10000u);
    EXPECT_EQ(o.to_ms, 20500u);
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 240);
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.show_dir, "build/show");
    EXPECT_TRUE(o.quiet);
}

TEST(CaptureOptions, DefaultsToTheWholeShowAt640x480And60Fps)
{
    Options o;
    std::string error;
    // Only an output is named, so every other field shows its default, and to_ms is the show's
    // full length.
    ASSERT_TRUE(parse_options({"--video", "show.mp4"}, o, error)) << error;
    EXPECT_EQ(o.from_ms, 0u);
    EXPECT_EQ(o.to_ms, schedule::show_length_ms);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 480);
    EXPECT_EQ(o.fps, 60);
    EXPECT_FALSE(o.silent);
    EXPECT_EQ(o.quality, 18);
    EXPECT_EQ(o.preset, "veryfast");
    EXPECT_FALSE(o.lossless);
    EXPECT_FALSE(o.fit_pad);
    EXPECT_EQ(o.jobs, 0) << "one process per core";
}

TEST(CaptureOptions, ReadsTheVideoEncodingAndFraming)
{
    Options o;
    std::string error;
    // --fit takes its value as a separate word, and --lossless takes no value.
    ASSERT_TRUE(parse_options({"--video", "v.mkv", "--quality", "23", "--preset=slow", "--lossless", "--fit", "pad",
                               "-j", "3"},
                              o, error))
        << error;
    EXPECT_EQ(o.quality, 23);
    EXPECT_EQ(o.preset, "slow");
    EXPECT_TRUE(o.lossless);
    EXPECT_TRUE(o.fit_pad);
    EXPECT_EQ(o.jobs, 3);
}

// With --fit pad the show is drawn at the largest 4:3 size inside the
// frame, with margins of equal width on both sides.
TEST(CaptureOptions, FitsTheFourToThreePictureInsideTheFrame)
{
    struct Case {
        const char* size;
        bool pad;
        int width, height;
    };
    // 1920x1080 padded keeps the height and takes 1080 × 4 / 3 = 1440 for the width, leaving
    // margins of 240. 101x48 would be 64 wide at 48 high, but 101 − 64 = 37 cannot split evenly,
    // so the width becomes 63 with margins of 19. 1x100 gives 1 wide and 2 high, leaving 98 to
    // split.
    const Case cases[] = {
        {"1920x1080", true, 1440, 1080},  {"1920x1080", false, 1920, 1080}, {"640x480", true, 640, 480},
        {"480x640", true, 480, 360},      {"101x48", true, 63, 48},         {"1x100", true, 1, 2},
        {"1000x1", true, 2, 1},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        std::vector<std::string> arguments = {"--frame", "1", "--size", c.size};
        if (c.pad) {
            arguments.insert(arguments.end(), {"--fit", "pad"});
        }
        ASSERT_TRUE(parse_options(arguments, o, error)) << error;
        int width = 0;
        int height = 0;
        drawn_size(o, width, height);
        EXPECT_EQ(width, c.width) << c.size;
        EXPECT_EQ(height, c.height) << c.size;
        // Two margins of whole, equal pixels are possible only when the leftover width and height
        // are even.
        EXPECT_EQ((o.width - width) % 2, 0) << c.size << ": the bars differ";
        EXPECT_EQ((o.height - height) % 2, 0) << c.size << ": the bars differ";
    }
}

struct MistakeCase {
    std::vector<std::string> arguments;
    const char* message;
};

TEST(CaptureOptions, NamesTheMistake)
{
    // Each message is looked for as a part of the error, so a case may give only its start, as for
    // the wrongly named videos. Times in messages are written in clock form, so --to 226 reads
    // 3:46.000. A bare --video= counts as a missing value, and --lossless needs a .mkv name.
    const MistakeCase cases[] = {
        {{}, "nothing to write"},
        {{"--frame", "3:45.001"}, "--frame 3:45.001 is past the end of the show (3:45.000)"},
        {{"--video", "v.mp4", "--to", "226"}, "--to 3:46.000 is past the end of the show"},
        {{"--video", "v.mp4", "--from", "10", "--to", "5"}, "--from 0:10.000 is not before --to 0:05.000"},
        {{"--video", "v.mp4", "--from", "end"}, "is not before the end of the show"},
        {{"--video", "v.mp4", "--fps", "0"}, "--fps '0'"},
        {{"--video", "v.mp4", "--fps", "1001"}, "--fps '1001'"},
        {{"--frame", "6", "--size", "640"}, "--size '640'"},
        {{"--frame", "half"}, "--frame 'half'"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--video"}, "--video needs a value"},
        {{"--video="}, "--video needs a value"},
        {{"--frame", "6", "--quiet=yes"}, "--quiet takes no value"},
        {{"--storyboard", "b.png", "--board-frames", "0"}, "--board-frames '0'"},
        {{"--video", "v.mp4", "--quality", "52"}, "--quality '52'"},
        {{"--video", "v.mp4", "--preset", "fastest"}, "--preset 'fastest'"},
        {{"--video", "v.mp4", "--fit", "crop"}, "--fit 'crop'"},
        {{"--video", "v.mp4", "--jobs", "0"}, "--jobs '0'"},
        {{"--video", "v.mp4", "--lossless"}, "--lossless writes FFV1 in Matroska: name the video .mkv"},
        // A name ffmpeg would take no H.264 in, or no container at all.
        {{"--video", "v.txt"}, "--video v.txt: name the video .mp4, .m4v, .mov, .mkv or .avi (H.264), or .mkv"},
        {{"--video", "v.webm"}, "--video v.webm: name the video"},
        {{"--video", "v"}, "--video v: name the video"},
        {{"--video", "-"}, "--video -: name the video"},
        {{"--video", "out/.mp4"}, "--video out/.mp4: name the video"},
    };
    for (const MistakeCase& c : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(parse_options(c.arguments, o, error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    }
}

TEST(CaptureOptions, FormatsTimesAsAClockShowsThem)
{
    // Minutes take as many digits as they need, so 600 000 ms gives 10:00.000. Seconds always keep
    // two digits and milliseconds three.
    EXPECT_EQ(format_time(0), "0:00.000");
    EXPECT_EQ(format_time(6001), "0:06.001");
    EXPECT_EQ(format_time(225000), "3:45.000");
    EXPECT_EQ(format_time(600000), "10:00.000");
}

}  // namespace
