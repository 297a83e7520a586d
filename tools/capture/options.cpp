/*
 * Reads the command line of the capture into an Options and checks it before anything is drawn.
 * parse_options hands every flag and value from cli::parse_flags to a handler that tries
 * read_measure first (numbers, times, sizes) and falls back to read_choice (presets, --fit,
 * --segment, --part, --join, paths and switches). The handler also records whether --to was given.
 * After the flags are read, name_part_file turns a folder given for a part's video into a file
 * name, and check_options then rejects contradictory combinations. parse_time, format_time and
 * drawn_size are also offered to the rest of the capture.
 */
#include "tools/capture/options.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "hosts/frame_schedule.h"

namespace capture {

// The ceiling for any parsed time, checked before the value is narrowed to 32 bits so the cast
// cannot wrap; 1000000000 fits in a uint32_t. Whether a time lies within the show is checked
// separately in check_options.
static const std::uint64_t max_ms = 1000000000u;

// The help: what --help prints.
static const char* const usage = R"(Usage: ostrel-capture [OPTION]...
Renders the show without a window or display on a virtual clock and writes
still frames, a numbered PNG sequence, a storyboard or a video with the
music. Frame k is drawn at exactly floor(k * 1000 / FPS) ms of show time,
so the same command gives the same pictures, byte for byte. The scenes
build on the frames before them, so every frame from the start is played;
of a frame nobody sees only what carries the show's state on runs, which
costs little: a moment late in the show takes seconds, not the whole show.

Outputs (any combination, all from one pass over the show). Each file is
written under a hidden name beside it and renamed when complete, so a file
under the name you gave is always whole; a failed or stopped capture leaves
nothing there. Every output is checked before anything is drawn.
  -f, --frame TIME        a PNG of the moment TIME (repeatable), named
                          at-<ms>ms.png; a moment between two frames of the
                          FPS grid is drawn as one extra frame at that time,
                          the last its process draws, so that no other
                          frame depends on it
  -d, --dir DIR           where the --frame pictures go (default: .)
  -s, --sequence DIR      every frame of the range as DIR/frame-000000.png, ...
  -b, --storyboard FILE   a contact sheet (PNG) of frames evenly spaced over
                          the range, each labelled with its time and scene
      --board-frames N    frames on the storyboard (default: 24)
      --board-columns N   columns of the storyboard (default: 6)
  -v, --video FILE        an H.264 MP4 of the range with the music as its
                          sound track, looped and trimmed to fit (uses ffmpeg);
                          FILE ends in .mp4, .m4v, .mov, .mkv or .avi
      --music FILE        the sound track (default: 0409.ogg in the show
                          folder). A file the program would not play (not a
                          regular file, not Ogg Vorbis, not ending with a
                          whole Ogg page) leaves the video silent, and one
                          line says why; given with --music, it is refused
      --silent            no sound track

The video's encoding:
      --quality N         x264's constant rate factor, 0 (best, largest) to
                          51 (default: 18; 23 gives about half the size)
      --preset NAME       x264's preset, ultrafast ... veryslow (default:
                          veryfast; slower ones give a little more quality
                          for much more time)
      --lossless          every pixel exact, for editing: FFV1 in Matroska
                          (name the video .mkv) with FLAC sound

Range, size and frame rate:
      --from TIME         where the sequence, storyboard and video start
                          (default: 0)
      --to TIME           where they end, not included (default: end, 3:45)
      --size WxH          frame size in pixels (default: 640x480, the 4:3 of
                          the projection; a video of odd size gets a black
                          edge to make it even)
      --fit stretch|pad   a frame not 4:3: stretch the picture to fill it
                          (default), or draw it at the largest 4:3 size that
                          fits, centred between black bars
  -r, --fps N             frames per second of show time (default: 60); the
                          tunnels and the puzzle move a step per frame, so
                          they run slower at lower rates, as in the program

Other:
  -j, --jobs N            processes drawing at once (default: one per core,
                          fewer where another would not pay; never more than
                          the cores or than the free memory holds): the frames are
                          cut into N stretches that cost the same, each drawn
                          by its own process after playing the frames before
                          it unseen; the pictures are the same as
                          with --jobs 1
      --part K/N          draw only the K-th (0 to N-1) of the N stretches that
                          --jobs N would draw, into the --video file (or, for
                          a folder, DIR/part-K-of-N.mkv or .mp4) with a
                          manifest beside it (FILE.manifest): for drawing
                          the show on many machines
      --join PARTS        join the parts (their files or their folder;
                          repeatable) into the --video file, with the music,
                          without encoding again, once their manifests agree
                          and cover the range exactly once
  -C, --show-dir DIR      the folder holding the show's images and music
                          (default: the current directory if it holds all
                          of them, else the installed share/ostrel)
  -q, --quiet             no progress bar or summary
  -h, --help              this text
      --version           the version

TIME is seconds (6, 6.5s), milliseconds (6500ms), minutes and seconds (1:30,
1:30.25) or "end", in whole milliseconds, at most 3:45. With a sequence or a
video that runs to the end, the capture goes on until the show ends itself.
The time left on the progress bar comes from what each scene's frames have
cost so far. Ctrl-C stops a capture and removes what it had half written.
Examples:
  ostrel-capture --frame 6 --frame 1:00              two stills
  ostrel-capture --storyboard storyboard.png         the show on one page
  ostrel-capture --video ostrel.mp4 --size 1280x960  the show as a video
  ostrel-capture --video clip.mp4 --from 3:20 --to 3:25  five seconds of it
  ostrel-capture --video wide.mp4 --size 1920x1080 --fit pad --quality 23
  ostrel-capture --video edit.mkv --lossless         for a video editor
)";

using cli::parse_count;

// Seconds with up to three decimals, as milliseconds.
static bool parse_seconds(const std::string& text, std::uint64_t& ms)
{
    // Without a dot, npos makes the substring the whole text, so "6" gives whole 6 and no
    // fraction.
    const std::size_t dot = text.find('.');
    std::uint64_t whole = 0;
    if (!parse_count(text.substr(0, dot), whole)) {
        return false;
    }
    std::uint64_t fraction = 0;
    if (dot != std::string::npos) {
        std::string digits = text.substr(dot + 1);
        if (digits.empty() || digits.size() > 3) {
            return false;   // finer than a millisecond
        }
        // Pads to three digits so the fraction reads as milliseconds: "6.5" gives digits "500", so
        // ms is 6*1000+500 = 6500, and "6.05" gives 50.
        digits.resize(3, '0');
        if (!parse_count(digits, fraction)) {
            return false;
        }
    }
    ms = whole * 1000 + fraction;
    return true;
}

static bool ends_with(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool parse_time(const std::string& text, std::uint32_t& ms)
{
    std::uint64_t value = 0;
    if (text == "end") {
        value = schedule::show_length_ms;
    } else if (ends_with(text, "ms")) {
        if (!parse_count(text.substr(0, text.size() - 2), value)) {
            return false;
        }
    } else if (text.find(':') != std::string::npos) {
        // Minutes and seconds: "1:30.25" gives minutes 1 and rest "30.25", which parse_seconds
        // turns into 30250, so the value is 60000+30250 = 90250.
        const std::size_t colon = text.find(':');
        std::uint64_t minutes = 0;
        std::uint64_t seconds = 0;
        const std::string rest = text.substr(colon + 1);
        // Two digits of seconds, below 60, as a clock shows them.
        if (!parse_count(text.substr(0, colon), minutes) || rest.size() < 2 ||
            !std::isdigit(static_cast<unsigned char>(rest[1])) || !parse_seconds(rest, seconds) ||
            seconds >= 60000) {
            return false;
        }
        value = minutes * 60000 + seconds;
    } else {
        // Plain seconds with an optional "s": "6.5s" and "6.5" both give 6500.
        const std::string number = ends_with(text, "s") ? text.substr(0, text.size() - 1) : text;
        if (!parse_seconds(number, value)) {
            return false;
        }
    }
    if (value > max_ms) {
        return false;
    }
    ms = static_cast<std::uint32_t>(value);
    return true;
}

std::string format_time(std::uint32_t ms)
{
    char text[32];
    // Minutes are not wrapped into hours: 90250 gives "1:30.250", and 3600000 gives "60:00.000".
    std::snprintf(text, sizeof text, "%u:%02u.%03u", ms / 60000, ms / 1000 % 60, ms % 1000);
    return text;
}

// FIRST:END:THREADS:DIR, from the parent of a capture in segments.
static bool parse_segment(const std::string& text, Options& options)
{
    // Reads the first three fields, each ending at a colon; everything after the third colon is
    // the folder, so the folder itself may contain colons. "0:600:4:/tmp/w" gives first 0, end
    // 600, 4 threads and folder "/tmp/w".
    std::uint64_t numbers[3] = {};
    std::size_t start = 0;
    for (std::uint64_t& number : numbers) {
        const std::size_t colon = text.find(':', start);
        if (colon == std::string::npos || !parse_count(text.substr(start, colon - start), number)) {
            return false;
        }
        start = colon + 1;
    }
    // The stretch must hold at least one frame, the threads must be 1 to 1024, and the folder must
    // not be empty.
    if (numbers[0] >= numbers[1] || numbers[2] < 1 || numbers[2] > 1024 || start >= text.size()) {
        return false;
    }
    options.segment_first = static_cast<long>(numbers[0]);
    options.segment_end = static_cast<long>(numbers[1]);
    options.segment_threads = static_cast<int>(numbers[2]);
    options.segment_dir = text.substr(start);
    return true;
}

void drawn_size(const Options& options, int& width, int& height)
{
    width = options.width;
    height = options.height;
    // With stretch, the show is drawn at the full frame size.
    if (!options.fit_pad) {
        return;
    }
    // The inner side nearest 4:3, moved by one to the outer side's parity
    // (down where it can), so the two bars are equal.
    auto fitted = [](long side, long outer) {
        // If the bars do not split evenly, the side shrinks by one pixel. A side of 1 grows to 2
        // instead of shrinking to 0.
        if ((outer - side) % 2 != 0) {
            side = side > 1 ? side - 1 : side + 1;
        }
        return static_cast<int>(side);
    };
    const long w = options.width;
    const long h = options.height;
    // The frame is wider than 4:3, so the width is cut. For 1920x1080, (4320+1)/3 = 1440 and
    // 1920-1440 is even, giving 1440x1080 with bars of 240. For 641x480, the result is 640, but
    // 641-640 is odd, so the width becomes 639 with one-pixel bars.
    if (w * 3 > h * 4) {
        width = fitted((h * 4 + 1) / 3, w);
    } else if (w * 3 < h * 4) {
        height = fitted((w * 3 + 2) / 4, h);
    }
}

static const char* const a_time = "a time such as 6, 6.5s, 6500ms or 1:30.25";
// Each entry gives the long name, the short name or nullptr, whether the flag takes a value, and a
// description of the accepted value; the description is empty for paths and switches.
static const std::vector<cli::Flag> flags = {
    {"--frame", "-f", true, a_time},
    {"--dir", "-d", true, ""},
    {"--sequence", "-s", true, ""},
    {"--storyboard", "-b", true, ""},
    {"--board-frames", nullptr, true, "a number from 1 to 1000"},
    {"--board-columns", nullptr, true, "a number from 1 to 100"},
    {"--video", "-v", true, ""},
    {"--music", nullptr, true, ""},
    {"--silent", nullptr, false, ""},
    {"--from", nullptr, true, a_time},
    {"--to", nullptr, true, "a time such as 6, 6.5s, 6500ms, 1:30.25 or end"},
    {"--size", nullptr, true, "a size such as 640x480 (each side 1 to 16384)"},
    {"--fps", "-r", true, "a whole number of frames per second from 1 to 1000"},
    {"--show-dir", "-C", true, ""},
    {"--quiet", "-q", false, ""},
    {"--help", "-h", false, ""},
    {"--quality", nullptr, true, "a number from 0 (best, largest) to 51 (worst, smallest)"},
    {"--preset", nullptr, true, "one of ultrafast, superfast, veryfast, faster, fast, medium, slow, slower, veryslow"},
    {"--lossless", nullptr, false, ""},
    {"--fit", nullptr, true, "stretch or pad"},
    {"--jobs", "-j", true, "a number of processes from 1 to 256"},
    {"--segment", nullptr, true, "FIRST:END:THREADS:DIR"},
    {"--version", nullptr, false, ""},
    {"--part", nullptr, true, "K/N, a part K from 0 to N-1 of N from 1 to 4096"},
    {"--join", nullptr, true, ""},
};
// The largest N that --part accepts; K runs from 0 to N-1.
static const int most_parts = 4096;
static const std::string presets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                      "medium",    "slow",      "slower",   "veryslow"};

// An option whose value is a number, a time or a choice: false if the value
// is not one it takes. `found` is false for any other option.
static bool read_measure(const std::string& name, const std::string& value, Options& options, bool& found)
{
    // Set to false only at the end, so any branch that matches reports its option as handled,
    // whether or not its value parses.
    found = true;
    // Each --frame appends another time, keeping the order given.
    if (name == "--frame") {
        std::uint32_t ms = 0;
        const bool ok = parse_time(value, ms);
        options.frame_times.push_back(ms);
        return ok;
    }
    if (name == "--board-frames") {
        return cli::parse_whole(value, 1, 1000, options.board_frames);
    }
    if (name == "--board-columns") {
        return cli::parse_whole(value, 1, 100, options.board_columns);
    }
    if (name == "--from") {
        return parse_time(value, options.from_ms);
    }
    if (name == "--to") {
        return parse_time(value, options.to_ms);
    }
    if (name == "--size") {
        return cli::parse_size(value, options.width, options.height);
    }
    if (name == "--fps") {
        // The upper bound on the frame rate comes from the frame schedule, not from this file.
        return cli::parse_whole(value, 1, schedule::max_fps, options.fps);
    }
    if (name == "--quality") {
        return cli::parse_whole(value, 0, 51, options.quality);
    }
    if (name == "--jobs") {
        return cli::parse_whole(value, 1, 256, options.jobs);
    }
    // Not a measure: the handler in parse_options then passes the flag to read_choice.
    found = false;
    return true;
}

// An option that takes any value, or none.
static bool read_choice(const std::string& name, const std::string& value, Options& options)
{
    if (name == "--preset") {
        // The preset is stored before it is checked; only the return value tells whether the name
        // is one of the list.
        options.preset = value;
        return std::find(std::begin(presets), std::end(presets), value) != std::end(presets);
    }
    if (name == "--fit") {
        // Any value other than "pad" leaves the frame stretched, and anything other than the two
        // words is refused.
        options.fit_pad = value == "pad";
        return value == "stretch" || value == "pad";
    }
    if (name == "--segment") {
        return parse_segment(value, options);
    }
    if (name == "--part") {
        // "3/8" gives index 3 and count 8; "8/8" is refused because the index must be below the
        // count, and a value without a slash is refused.
        const std::size_t slash = value.find('/');
        return slash != std::string::npos && cli::parse_whole(value.substr(0, slash), 0, most_parts - 1, options.part_index) &&
               cli::parse_whole(value.substr(slash + 1), 1, most_parts, options.part_count) &&
               options.part_index < options.part_count;
    }
    // --join is repeatable: each value adds one more file or folder of parts.
    if (name == "--join") {
        options.join_paths.push_back(value);
        return true;
    }
    // Path options are stored exactly as given; a later repetition replaces the earlier value.
    const std::pair<const char*, std::string*> texts[] = {
        {"--dir", &options.frame_dir},   {"--sequence", &options.sequence_dir}, {"--storyboard", &options.storyboard_path},
        {"--video", &options.video_path}, {"--music", &options.music_path},     {"--show-dir", &options.show_dir},
    };
    // Switches ignore the value and only turn on.
    const std::pair<const char*, bool*> switches[] = {
        {"--silent", &options.silent}, {"--lossless", &options.lossless}, {"--quiet", &options.quiet},
        {"--help", &options.help},     {"--version", &options.version},
    };
    for (const auto& [flag, text] : texts) {
        if (name == flag) {
            *text = value;
        }
    }
    for (const auto& [flag, on] : switches) {
        if (name == flag) {
            *on = true;
        }
    }
    // A name found in neither table changes nothing and is accepted.
    return true;
}

// The containers that take H.264 and the sound track as the capture writes
// them (ffmpeg chooses the container by the name): the name is checked
// before anything is drawn, not by ffmpeg at the start or at the join.
static const char* const video_extensions[] = {".mp4", ".m4v", ".mov", ".mkv", ".avi"};
static const char* const video_names = ".mp4, .m4v, .mov, .mkv or .avi";

static bool names_a_video(const std::string& path)
{
    // The extension check ignores case, so "Show.MP4" names a video.
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* extension : video_extensions) {
        // The extension must follow a name: ".mp4" alone and "clips/.mp4" are both refused.
        if (ends_with(lower, extension) && lower.size() > std::strlen(extension) &&
            lower[lower.size() - std::strlen(extension) - 1] != '/') {
            return true;
        }
    }
    return false;
}

// A part's video given as a folder: named by its place, so drawing the
// part again replaces it.
static void name_part_file(Options& options)
{
    // Only a --part capture whose video path ends in '/' or names an existing folder is renamed.
    // An error while checking for the folder counts as "not a folder", so the path is then used as
    // a file name.
    std::error_code failure;
    if (options.part_count == 0 || options.video_path.empty() ||
        (options.video_path.back() != '/' && !std::filesystem::is_directory(options.video_path, failure))) {
        return;
    }
    char name[64];
    // Part 3 of 8 with --lossless becomes "part-0003-of-0008.mkv"; without it, the name ends in
    // .mp4. Either name passes the extension checks that run afterwards.
    std::snprintf(name, sizeof name, "part-%04d-of-%04d.%s", options.part_index, options.part_count,
                  options.lossless ? "mkv" : "mp4");
    options.video_path = (std::filesystem::path(options.video_path) / name).string();
}

// --part and --join make a video, and nothing else.
static bool check_farm_options(const Options& options, std::string& error)
{
    // part_count stays 0 unless --part was given, since --part requires a count of at least 1.
    const bool part = options.part_count > 0;
    const bool join = !options.join_paths.empty();
    if (!part && !join) {
        return true;
    }
    // The error names the mode in use; when both flags are given, the first branch below answers.
    const char* const mode = part ? "--part" : "--join";
    if (part && join) {
        error = "--part draws a part and --join joins them: give one of the two";
    } else if (options.video_path.empty()) {
        error = std::string(mode) + " writes a video: give --video FILE" + (part ? " (or a folder)" : "");
    } else if (!options.frame_times.empty() || !options.sequence_dir.empty() || !options.storyboard_path.empty()) {
        error = std::string(mode) + " writes a video only: leave out --frame, --sequence and --storyboard";
    } else {
        return true;
    }
    return false;
}

// What the options ask together: false, with a message, on a contradiction.
static bool check_options(const Options& options, bool to_given, std::string& error)
{
    // The farm checks come first, so their message wins over any range or name error.
    if (!check_farm_options(options, error)) {
        return false;
    }
    const std::string end = format_time(schedule::show_length_ms);
    // A still may fall exactly at the end of the show; only a later time is refused.
    for (std::uint32_t t : options.frame_times) {
        if (t > schedule::show_length_ms) {
            error = "--frame " + format_time(t) + " is past the end of the show (" + end + ")";
            return false;
        }
    }
    // --to may equal the end of the show, since the range excludes its end.
    if (options.to_ms > schedule::show_length_ms) {
        error = "--to " + format_time(options.to_ms) + " is past the end of the show (" + end + ")";
        return false;
    }
    // to_given only changes the wording: --from alone at or past the end is reported against "the
    // end of the show", not against a --to the user never typed.
    if (options.from_ms >= options.to_ms) {
        error = "--from " + format_time(options.from_ms) + " is not before " +
                (to_given ? "--to " : "the end of the show, ") + format_time(options.to_ms);
        return false;
    }
    // A lossless video skips the extension list here; the next check requires .mkv instead.
    if (!options.video_path.empty() && !options.lossless && !names_a_video(options.video_path)) {
        error = "--video " + options.video_path + ": name the video " + video_names +
                " (H.264), or .mkv with --lossless";
        return false;
    }
    if (options.lossless && !options.video_path.empty() && !ends_with(options.video_path, ".mkv")) {
        error = "--lossless writes FFV1 in Matroska: name the video .mkv (not " + options.video_path + ")";
        return false;
    }
    // At least one output must be asked for; --frame counts even when --dir is left at its
    // default.
    if (options.frame_times.empty() && options.sequence_dir.empty() && options.storyboard_path.empty() &&
        options.video_path.empty()) {
        error = "nothing to write: give --frame, --sequence, --storyboard or --video";
        return false;
    }
    return true;
}

bool parse_options(const std::vector<std::string>& arguments, Options& options, std::string& error)
{
    // Captured by reference so the handler can record --to while cli::parse_flags runs.
    bool to_given = false;
    const auto handle = [&options, &to_given](const std::string& name, const std::string& value) {
        bool found = false;
        // Recorded before reading, so even a --to whose value fails to parse counts as given.
        to_given = to_given || name == "--to";
        const bool ok = read_measure(name, value, options, found);
        return found ? ok : read_choice(name, value, options);
    };
    if (!cli::parse_flags(arguments, flags, handle, error)) {
        return false;
    }
    // Runs before check_options, so the checks see the final file name of a part that was given as
    // a folder.
    name_part_file(options);
    // --help and --version skip the checks, so "--help" alone is not refused for having nothing to
    // write.
    return options.help || options.version || check_options(options, to_given, error);
}

std::string usage_text()
{
    return usage;
}

}  // namespace capture
