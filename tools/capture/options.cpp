#include "tools/capture/options.h"

#include <cctype>
#include <cstdio>

#include "tools/capture/clock.h"

namespace capture {

static const int max_side = 16384;          // the largest texture and pbuffer llvmpipe allows
static const std::uint64_t max_ms = 1000000000u;

// Digits only, at most nine of them; false for anything else.
static bool parse_count(const std::string& text, std::uint64_t& value)
{
    if (text.empty() || text.size() > 9) {
        return false;
    }
    value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

// Seconds with up to three decimals, as milliseconds.
static bool parse_seconds(const std::string& text, std::uint64_t& ms)
{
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
        value = show_length_ms;
    } else if (ends_with(text, "ms")) {
        if (!parse_count(text.substr(0, text.size() - 2), value)) {
            return false;
        }
    } else if (text.find(':') != std::string::npos) {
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

bool parse_size(const std::string& text, int& width, int& height)
{
    const std::size_t x = text.find('x');
    std::uint64_t w = 0;
    std::uint64_t h = 0;
    if (x == std::string::npos || !parse_count(text.substr(0, x), w) || !parse_count(text.substr(x + 1), h) ||
        w < 1 || h < 1 || w > max_side || h > max_side) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

std::string format_time(std::uint32_t ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u.%03u", ms / 60000, ms / 1000 % 60, ms % 1000);
    return text;
}

static bool parse_whole(const std::string& text, int low, int high, int& value)
{
    std::uint64_t v = 0;
    if (!parse_count(text, v) || v < static_cast<std::uint64_t>(low) || v > static_cast<std::uint64_t>(high)) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

bool parse_options(const std::vector<std::string>& arguments, Options& options, std::string& error)
{
    // Long names, their short forms, and whether they take a value.
    struct Flag {
        const char* name;
        const char* short_name;
        bool takes_value;
    };
    static const Flag flags[] = {
        {"--frame", "-f", true},       {"--dir", "-d", true},      {"--sequence", "-s", true},
        {"--storyboard", "-b", true},  {"--board-frames", nullptr, true},
        {"--board-columns", nullptr, true}, {"--video", "-v", true}, {"--music", nullptr, true},
        {"--silent", nullptr, false},  {"--from", nullptr, true},  {"--to", nullptr, true},
        {"--size", nullptr, true},     {"--fps", "-r", true},      {"--show-dir", "-C", true},
        {"--quiet", "-q", false},      {"--help", "-h", false},    {"--version", nullptr, false},
    };
    bool to_given = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        std::string value;
        bool has_inline_value = false;
        if (argument.compare(0, 2, "--") == 0 && argument.find('=') != std::string::npos) {
            value = argument.substr(argument.find('=') + 1);
            argument = argument.substr(0, argument.find('='));
            has_inline_value = true;
        }
        const Flag* flag = nullptr;
        for (const Flag& f : flags) {
            if (argument == f.name || (f.short_name != nullptr && argument == f.short_name)) {
                flag = &f;
            }
        }
        if (flag == nullptr) {
            error = "unknown option '" + arguments[i] + "'";
            return false;
        }
        const std::string name = flag->name;
        if (flag->takes_value && !has_inline_value) {
            if (i + 1 >= arguments.size()) {
                error = name + " needs a value";
                return false;
            }
            value = arguments[++i];
        } else if (!flag->takes_value && has_inline_value) {
            error = name + " takes no value";
            return false;
        }

        std::uint32_t ms = 0;
        bool ok = true;
        const char* expected = "";
        if (name == "--frame") {
            ok = parse_time(value, ms);
            expected = "a time such as 6, 6.5s, 6500ms or 1:30.25";
            options.frame_times.push_back(ms);
        } else if (name == "--dir") {
            options.frame_dir = value;
        } else if (name == "--sequence") {
            options.sequence_dir = value;
        } else if (name == "--storyboard") {
            options.storyboard_path = value;
        } else if (name == "--board-frames") {
            ok = parse_whole(value, 1, 1000, options.board_frames);
            expected = "a number from 1 to 1000";
        } else if (name == "--board-columns") {
            ok = parse_whole(value, 1, 100, options.board_columns);
            expected = "a number from 1 to 100";
        } else if (name == "--video") {
            options.video_path = value;
        } else if (name == "--music") {
            options.music_path = value;
        } else if (name == "--silent") {
            options.silent = true;
        } else if (name == "--from") {
            ok = parse_time(value, options.from_ms);
            expected = "a time such as 6, 6.5s, 6500ms or 1:30.25";
        } else if (name == "--to") {
            ok = parse_time(value, options.to_ms);
            expected = "a time such as 6, 6.5s, 6500ms, 1:30.25 or end";
            to_given = true;
        } else if (name == "--size") {
            ok = parse_size(value, options.width, options.height);
            expected = "a size such as 640x480 (each side 1 to 16384)";
        } else if (name == "--fps") {
            ok = parse_whole(value, 1, max_fps, options.fps);
            expected = "a whole number of frames per second from 1 to 1000";
        } else if (name == "--show-dir") {
            options.show_dir = value;
        } else if (name == "--quiet") {
            options.quiet = true;
        } else if (name == "--help") {
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        }
        if (!ok) {
            error = name + " '" + value + "': expected " + expected;
            return false;
        }
        if (flag->takes_value && value.empty()) {
            error = name + " needs a value";
            return false;
        }
    }
    if (options.help || options.version) {
        return true;
    }
    for (std::uint32_t t : options.frame_times) {
        if (t > show_length_ms) {
            error = "--frame " + format_time(t) + " is past the end of the show (" + format_time(show_length_ms) + ")";
            return false;
        }
    }
    if (options.to_ms > show_length_ms) {
        error = "--to " + format_time(options.to_ms) + " is past the end of the show (" + format_time(show_length_ms) + ")";
        return false;
    }
    if (options.from_ms >= options.to_ms) {
        error = "--from " + format_time(options.from_ms) + " is not before " + (to_given ? "--to " : "the end of the show, ") +
                format_time(options.to_ms);
        return false;
    }
    if (options.frame_times.empty() && options.sequence_dir.empty() && options.storyboard_path.empty() &&
        options.video_path.empty()) {
        error = "nothing to write: give --frame, --sequence, --storyboard or --video";
        return false;
    }
    return true;
}

std::string usage_text()
{
    return R"(Usage: ostrel-capture [OPTION]...
Renders the show without a window or display on a virtual clock and writes
still frames, a numbered PNG sequence, a storyboard or a video with the
music. Every frame from the start of the show is drawn, however slowly: the
scenes build on the frames before them. Frame k is drawn at exactly
floor(k * 1000 / FPS) ms of show time, so the same command gives the same
pictures, byte for byte.

Outputs (any combination, all from one pass over the show):
  -f, --frame TIME        a PNG of the moment TIME (repeatable), named
                          at-<ms>ms.png; a moment between two frames of the
                          FPS grid is drawn as one extra frame at that time
  -d, --dir DIR           where the --frame pictures go (default: .)
  -s, --sequence DIR      every frame of the range as DIR/frame-000000.png, ...
  -b, --storyboard FILE   a contact sheet (PNG) of frames evenly spaced over
                          the range, each labelled with its time and scene
      --board-frames N    frames on the storyboard (default: 24)
      --board-columns N   columns of the storyboard (default: 6)
  -v, --video FILE        an H.264 MP4 of the range with the music as its
                          sound track, looped and trimmed to fit (uses ffmpeg)
      --music FILE        the sound track (default: 0409.ogg in the show folder;
                          if it is missing the video is silent)
      --silent            no sound track

Range, size and frame rate:
      --from TIME         where the sequence, storyboard and video start
                          (default: 0)
      --to TIME           where they end, not included (default: end, 3:45)
      --size WxH          frame size in pixels (default: 640x480, the 4:3 of
                          the projection; a video of odd size gets a black
                          edge to make it even)
  -r, --fps N             frames per second of show time (default: 60); the
                          tunnels and the puzzle move a step per frame, so
                          they run slower at lower rates, as in the program

Other:
  -C, --show-dir DIR      the folder holding the show's images and music
                          (default: the current directory if it holds any
                          of them, else the installed share/ostrel)
  -q, --quiet             no progress bar or summary
  -h, --help              this text
      --version           the version

TIME is seconds (6, 6.5s), milliseconds (6500ms), minutes and seconds (1:30,
1:30.25) or "end", in whole milliseconds, at most 3:45. With a sequence or a
video that runs to the end, the capture goes on until the show ends itself.
Examples:
  ostrel-capture --frame 6 --frame 1:00              two stills
  ostrel-capture --storyboard storyboard.png         the show on one page
  ostrel-capture --video ostrel.mp4 --size 1280x960  the show as a video
)";
}

}  // namespace capture
