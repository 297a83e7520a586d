// A video drawn in parts (--part K/N, as on many machines) and joined
// (--join): the joined frames are those of one process, byte for byte; and
// every way the parts can be wrong is refused in one line before anything
// is written, after which drawing the failed part again and joining works.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/capture/capture_support.h"

using namespace capture_test;

namespace {

const char* const small = "--quiet --size 32x24 --fps 20";

std::string show()
{
    return std::string(" -C '") + SHOW_DIR + "' ";
}

std::string part(int k, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, "part-%04d-of-%04d", k, n);
    return name;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// Across the intro's end into tunnel A: 50 frames in three parts, with the
// music added at the join as a capture on one machine adds it.
TEST(CaptureParts, JoinedPartsHoldTheFramesOfOneProcess)
{
    const fs::path dir = scratch();
    const std::string range = std::string(small) + show() + "--from 12 --to 14.5 --lossless";
    const Outcome whole = capture_in(dir, range + " --jobs 1 -v whole.mkv");
    ASSERT_EQ(whole.status, 0) << whole.err;
    for (int k = 0; k < 3; ++k) {
        const Outcome r = capture_in(dir, range + " --part " + std::to_string(k) + "/3 -v parts/");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::exists(dir / "parts" / (part(k, 3) + ".mkv.manifest")));
    }
    const Outcome joined = capture_in(dir, std::string("--join parts -v joined.mkv") + show());
    ASSERT_EQ(joined.status, 0) << joined.err;
    EXPECT_NE(joined.err.find("joined 3 parts"), std::string::npos) << joined.err;
    const std::vector<std::string> one = frame_hashes(dir / "whole.mkv");
    EXPECT_EQ(one.size(), 50u);
    EXPECT_EQ(frame_hashes(dir / "joined.mkv"), one);
    const auto fields = probe(dir / "joined.mkv");
    EXPECT_EQ(fields.count("a.codec_name") ? fields.at("a.codec_name") : "", "flac");
    EXPECT_NEAR(number(fields, "format.duration"), 2.5, 0.05);
}

// A scheduler's log is no terminal: a part says how far it is in whole lines.
TEST(CaptureParts, APartReportsItsProgressInLines)
{
    const fs::path dir = scratch();
    const Outcome r = capture_in(dir, std::string("--size 32x24 --fps 20 --silent") + show() +
                                          "--from 2 --to 3 --part 1/2 -v p.mp4");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find('\r'), std::string::npos);
    EXPECT_NE(r.err.find("ostrel-capture: part 1/2: 100 %"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(dir / "p.mp4.manifest"));
}

void copy_folder(const fs::path& from, const fs::path& to)
{
    fs::remove_all(to);
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

void replace_in_file(const fs::path& file, const std::string& from, const std::string& to)
{
    std::string text = slurp(file);
    text.replace(text.find(from), from.size(), to);
    FILE* out = std::fopen(file.c_str(), "w");
    std::fputs(text.c_str(), out);
    std::fclose(out);
}

// Each fault, in a copy of three good parts: refused with one line naming
// what is wrong, and nothing written beside the parts or as the video.
TEST(CaptureParts, PartsThatDisagreeAreRefusedBeforeAnythingIsWritten)
{
    const fs::path dir = scratch();
    const std::string range = std::string(small) + " --from 2 --to 3.5 --quality 30 --part ";
    const auto draw = [&](const std::string& options, int k, const fs::path& into) {
        const Outcome r = capture_in(dir, range + std::to_string(k) + "/3 " + options + " -v '" + into.string() + "/'");
        EXPECT_EQ(r.status, 0) << r.err;
    };
    for (int k = 0; k < 3; ++k) {
        draw(show(), k, dir / "good");
    }
    draw(show() + " --size 40x30", 1, dir / "sized");
    draw(show() + " --quality 20", 1, dir / "quality");
    copy_folder(SHOW_DIR, dir / "other-show");
    fs::remove(dir / "other-show" / "0409.ogg");
    draw("-C other-show", 1, dir / "from-other-show");
    const fs::path video = part(1, 3) + ".mp4";

    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        const char* said;
    };
    const auto take_part_1_from = [&](const char* folder) {
        return [&, folder](const fs::path& parts) {
            fs::copy_file(dir / folder / video, parts / video, fs::copy_options::overwrite_existing);
            fs::copy_file(dir / folder / (video.string() + ".manifest"), parts / (video.string() + ".manifest"),
                          fs::copy_options::overwrite_existing);
        };
    };
    const Case cases[] = {
        {"a part missing", [&](const fs::path& p) { fs::remove(p / (video.string() + ".manifest")); },
         "part 1/3 is missing"},
        {"a part twice",
         [&](const fs::path& p) {
             fs::copy_file(p / video, p / "again.mp4");
             fs::copy_file(p / (video.string() + ".manifest"), p / "again.mp4.manifest");
             replace_in_file(p / "again.mp4.manifest", video.string(), "again.mp4");
         },
         "part 1/3 is given twice"},
        {"another size", take_part_1_from("sized"), "was drawn with --size 40x30"},
        {"another quality", take_part_1_from("quality"), "was drawn with --preset/--quality veryfast 20"},
        {"another show folder", take_part_1_from("from-other-show"), "was drawn with the show folder's files"},
        {"another version", [&](const fs::path& p) { replace_in_file(p / (video.string() + ".manifest"), "version ", "version 0.0.0-"); },
         "was drawn with ostrel-capture 0.0.0-"},
        {"a truncated part",
         [&](const fs::path& p) { fs::resize_file(p / video, fs::file_size(p / video) / 2); },
         "is not the one its manifest describes"},
        {"a manifest that is not one",
         [&](const fs::path& p) {
             FILE* out = std::fopen((p / "notes.manifest").c_str(), "w");
             std::fputs("part 1/3\n", out);
             std::fclose(out);
         },
         "notes.manifest is not a part's manifest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path parts = dir / "case";
        copy_folder(dir / "good", parts);
        c.spoil(parts);
        const Outcome r = capture_in(dir, std::string("--join case -v joined.mp4 --silent"));
        EXPECT_EQ(r.status, 1);
        const std::vector<std::string> said = lines_of(r.err);
        ASSERT_EQ(said.size(), 1u) << r.err;
        EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
        EXPECT_FALSE(fs::exists(dir / "joined.mp4"));
        EXPECT_TRUE(hidden_files(dir).empty());
        EXPECT_TRUE(hidden_files(parts).empty());
    }

    // The music comes from the show folder the parts were drawn from, not
    // from another.
    {
        const Outcome r = capture_in(dir, "--join good -v joined.mp4 -C other-show");
        EXPECT_EQ(r.status, 1);
        ASSERT_EQ(lines_of(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find("is not the one the parts were drawn from"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "joined.mp4"));
    }

    // A part whose task is killed leaves no part, and is missing; drawn
    // again into the same folder, it replaces the spoilt one and the join
    // works.
    const fs::path parts = dir / "case";
    copy_folder(dir / "good", parts);
    take_part_1_from("sized")(parts);
    fs::remove(parts / video);
    fs::remove(parts / (video.string() + ".manifest"));
    const int pid = start_capture(dir, {"--size", "32x24", "--fps", "20", "--from", "2", "--to", "3.5", "--quality",
                                        "30", "--part", "1/3", "-C", SHOW_DIR, "-v", "case/"});
    const std::string hidden = "case/." + video.string() + ".partial-" + std::to_string(pid) + "-0.mp4";
    ASSERT_TRUE(wait_for_file(dir / hidden, pid)) << "the part ended before it could be killed";
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    fs::remove(dir / hidden);   // what only kill -9 leaves
    Outcome r = capture_in(dir, "--join case -v joined.mp4 --silent");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("part 1/3 is missing"), std::string::npos) << r.err;

    take_part_1_from("sized")(parts);
    draw(show(), 1, parts);
    r = capture_in(dir, "--join case -v joined.mp4 --silent");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(frame_hashes(dir / "joined.mp4").size(), 30u);
}

}  // namespace
