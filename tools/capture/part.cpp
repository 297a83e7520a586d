/*
 * Draws one part of a video that is split across machines, then writes the manifest that describes
 * it. draw_part cuts the plan into exactly part_count stretches, takes the one at part_index,
 * records the show's checksum and draws it. Once the video is finished, finish_part fills a
 * Manifest from the options, the part's frames of the range, the CPU times, the host name and the
 * video's checksum. It then commits the video before the manifest.
 */
#include "tools/capture/part.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/capture/drawing.h"
#include "tools/capture/manifest.h"
#include "tools/capture/messages.h"

namespace fs = std::filesystem;

namespace capture {

double cpu_seconds(bool children)
{
    double total = 0.0;
    // User and system time are added for each source; RUSAGE_CHILDREN counts only children that
    // have been waited for.
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        if (who == RUSAGE_CHILDREN && !children) {
            continue;
        }
        rusage usage{};
        getrusage(who, &usage);
        // Seconds and microseconds are summed separately and then combined: 2 s plus 300000 µs of
        // user time and 200000 µs of system time give 2.5.
        total += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

static std::string encoding_of(const Options& o)
{
    // The ?: binds looser than +, so only the h264 branch is built up, for example "h264 medium
    // 18".
    return o.lossless ? "ffv1" : "h264 " + o.preset + " " + std::to_string(o.quality);
}

// The part's frames of the whole range: its video's frames are the range's
// frames in its stretch of the plan, which follow each other.
static void part_frames(const Session& s, long& first, long& end)
{
    // -1 in both means that no frame of the part lies in the range. Frames with no range_index are
    // skipped, and end is one past the last: range indices 40 to 99 give first 40 and end 100.
    first = -1;
    end = -1;
    for (long i = s.part.first; i < s.part.end; ++i) {
        const long index = s.plan.frames[static_cast<std::size_t>(i)].range_index;
        if (index >= 0) {
            first = first < 0 ? index : first;
            end = index + 1;
        }
    }
}

bool make_part_folder(const Session& s)
{
    // The part goes into the folder of the video path as given, made absolute against the current
    // folder.
    const fs::path folder = fs::absolute(s.options.video_path).parent_path();
    std::error_code failure;
    if (!fs::create_directories(folder, failure) && failure) {
        say("cannot make the folder " + folder.string() + " for the part: " + failure.message());
        return false;
    }
    return true;
}

int draw_part(Session& s)
{
    const Options& o = s.options;
    // With exactly set, split_plan returns the cut with the most stretches it tried, at most
    // min(part_count, whole frames), so a short range can give fewer stretches than asked.
    const std::vector<Segment> segments =
        split_plan(s.plan, o.part_count, static_cast<double>(s.drawn_width) * s.drawn_height, true);
    if (static_cast<int>(segments.size()) < o.part_count) {
        say("--part " + std::to_string(o.part_index) + "/" + std::to_string(o.part_count) + ": the range holds only " +
            std::to_string(segments.size()) + " stretches worth a process; give at most that many parts");
        return 2;
    }
    // part_index is used directly as a zero-based index into the stretches.
    s.part = segments[static_cast<std::size_t>(o.part_index)];
    // Now, while relative paths are still those the user gave: the drawing
    // moves into the show folder.
    s.show_checksum = show_checksum(o.show_dir);
    return draw_here(s, s.part, "");
}

bool finish_part(Session& s, std::string& error)
{
    const Options& o = s.options;
    Manifest m;
    m.version = OSTREL_VERSION;
    m.part = o.part_index;
    m.parts = o.part_count;
    part_frames(s, m.first, m.end);
    m.from_ms = o.from_ms;
    m.to_ms = o.to_ms;
    m.range_frames = s.plan.range_frames;
    m.size = std::to_string(o.width) + "x" + std::to_string(o.height);
    m.fit = o.fit_pad ? "pad" : "stretch";
    m.fps = o.fps;
    m.encoding = encoding_of(o);
    m.show = s.show_checksum;
    m.file = fs::path(s.video_file.target).filename().string();
    m.cpu_seconds = cpu_seconds(true);
    m.lead_in_seconds = s.lead_in_cpu_seconds;
    m.start_up_seconds = s.start_up_cpu_seconds;
    // The buffer starts zeroed and gethostname is given one byte less than its size, so a
    // terminator remains even if the name is cut short; an empty name becomes "unknown".
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    m.host = host[0] != '\0' ? host : "unknown";
    // A video written in place, with no temporary, is checksummed at its target.
    const std::string written = s.video_file.temporary.empty() ? s.video_file.target : s.video_file.temporary;
    std::string why;
    if (!file_checksum(written, m.file_checksum, m.file_bytes, why)) {
        error = "the part's video " + s.video_path.shown + " " + why;
        return false;
    }
    const std::string text = format_manifest(m);
    PendingFile manifest;
    const std::string shown = manifest_path(s.video_path.shown);
    // The manifest's name comes from the video's target for the file itself and from the user's
    // name for messages.
    if (!begin_file(manifest_path(s.video_file.target), shown, manifest, error)) {
        return false;
    }
    // The manifest is filled, then the video is renamed, then the manifest is renamed. Any failure
    // abandons only the manifest's temporary.
    if (!fill_file(manifest, text.data(), text.size(), error) || !commit_file(s.video_file, error) ||
        !commit_file(manifest, error)) {
        abandon_file(manifest);
        return false;
    }
    char line[160];
    // The last frame is shown inclusively: first 40, end 100 of 600 prints "  part 1/4: frames 40
    // to 99 of 600".
    std::snprintf(line, sizeof line, "  part %d/%d: frames %ld to %ld of %ld", m.part, m.parts, m.first, m.end - 1,
                  m.range_frames);
    std::printf("wrote %s%s\n", s.video_path.shown.c_str(), line);
    return true;
}

}  // namespace capture
