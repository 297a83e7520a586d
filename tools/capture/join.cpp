/*
 * Joins a video drawn in parts on several machines into one file. join_parts drives the whole
 * path: check_parts finds every manifest the user named, reads each into a Part, and refuses
 * unless all parts agree on their settings, cover the frame range end to end once each, and each
 * video still matches its manifest's size and checksum. The first manifest's settings are then
 * copied into the Session as a one-machine capture would have set them, the music is chosen and
 * checked against the show folder, and join_here hands ffmpeg a list of the parts in a working
 * folder and commits the video only when every step succeeds.
 */
#include "tools/capture/join.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "tools/capture/manifest.h"
#include "tools/capture/messages.h"
#include "tools/capture/outputs.h"
#include "tools/capture/part.h"
#include "tools/capture/show_folder.h"
#include "tools/capture/signals.h"
#include "tools/capture/sound_track.h"
#include "tools/capture/video.h"

namespace fs = std::filesystem;

namespace capture {

namespace {

// The largest manifest read: a file far larger is not one.
const std::uintmax_t largest_manifest = 64 * 1024;

// One part as read: its parsed manifest, the path it was named by (for messages), and its video,
// looked up beside that manifest.
struct Part {
    Manifest manifest;
    std::string shown;   // its manifest, as found from what the user named
    fs::path video;
};

// Every manifest the user named: a folder's, a manifest itself, or the one
// beside a part's video.
bool find_manifests(const std::vector<std::string>& paths, std::vector<std::string>& found, std::string& error)
{
    // A folder gives its .manifest files whose names do not start with a dot, sorted by name so
    // the order is fixed; any other path is a manifest when it ends in .manifest, else a video
    // whose manifest is its path with ".manifest" added.
    for (const std::string& given : paths) {
        std::error_code failure;
        if (fs::is_directory(given, failure)) {
            std::vector<std::string> here;
            // The error_code overloads stop the walk at the first failure instead of throwing, so
            // the check after the loop can report it with the folder's name.
            for (fs::directory_iterator entry(given, failure), end; !failure && entry != end; entry.increment(failure)) {
                const std::string name = entry->path().filename().string();
                if (name[0] != '.' && entry->path().extension() == ".manifest") {
                    here.push_back((fs::path(given) / name).string());
                }
            }
            if (failure) {
                error = "cannot read the folder " + given + ": " + failure.message();
                return false;
            }
            // A folder with no manifest is refused on its own, before parts_cover would only
            // report a part missing.
            if (here.empty()) {
                error = "no part's manifest (*.manifest) in " + given;
                return false;
            }
            std::sort(here.begin(), here.end());
            found.insert(found.end(), here.begin(), here.end());
        } else {
            const bool is_manifest = fs::path(given).extension() == ".manifest";
            const std::string manifest = is_manifest ? given : manifest_path(given);
            // With an error_code, exists returns false when the path cannot be examined too, so an
            // unreadable path is reported as no manifest.
            if (!fs::exists(manifest, failure)) {
                error = "no manifest " + manifest + (is_manifest ? "" : " beside the part " + given);
                return false;
            }
            found.push_back(manifest);
        }
    }
    return true;
}

bool read_part(const std::string& path, Part& part, std::string& error)
{
    part.shown = path;
    std::error_code failure;
    // The size is checked before reading, so a large file named by mistake is never read into
    // memory; a missing file fails here through the error code.
    const std::uintmax_t bytes = fs::file_size(path, failure);
    if (failure || bytes > largest_manifest) {
        error = path + " is not a part's manifest (" + (failure ? failure.message() : "far too large") + ")";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Only parse_manifest fills why, so an empty why means the read itself failed, which picks the
    // "cannot be read" wording.
    std::string why;
    if (!in || !parse_manifest(text.str(), part.manifest, why)) {
        error = path + " is not a part's manifest (" + (why.empty() ? "cannot be read" : why) + ")";
        return false;
    }
    // The video is looked up beside its manifest; parse_manifest refuses a file name holding '/',
    // so the name cannot point into another folder.
    part.video = fs::path(path).parent_path() / part.manifest.file;
    return true;
}

std::string part_name(const Part& p)
{
    // For example "part 1/3 (out/v.mkv.manifest)"; the index counts from 0, as parse_manifest
    // requires part < parts.
    return "part " + std::to_string(p.manifest.part) + "/" + std::to_string(p.manifest.parts) + " (" + p.shown + ")";
}

// What must be the same in every part, as the option that sets it and its
// value: the first that differs, or empty.
std::vector<std::pair<std::string, std::string>> settings_of(const Manifest& m)
{
    // Each key is paired with text phrased as the option that sets it, so a disagreement can tell
    // the user what to repeat; only the texts are compared. The show entry uses just the first 12
    // characters of the checksum; an encoding other than "ffv1" is shown from its sixth character
    // on.
    return {
        {"version", "ostrel-capture " + m.version},
        {"parts", "N = " + std::to_string(m.parts)},
        {"range", "--from " + format_time(m.from_ms) + " --to " + format_time(m.to_ms)},
        {"size", "--size " + m.size},
        {"fit", "--fit " + m.fit},
        {"fps", "--fps " + std::to_string(m.fps)},
        {"encoding", m.encoding == "ffv1" ? "--lossless" : "--preset/--quality " + m.encoding.substr(5)},
        {"show", "the show folder's files " + m.show.substr(0, 12)},
    };
}

// Every part is compared with the first, entry by entry, so the first differing setting of the
// first disagreeing part is reported. front() needs a part: find_manifests yields at least one
// path for each path named.
bool parts_agree(const std::vector<Part>& parts, std::string& error)
{
    const auto first = settings_of(parts.front().manifest);
    for (const Part& p : parts) {
        const auto own = settings_of(p.manifest);
        for (std::size_t i = 0; i < own.size(); ++i) {
            if (own[i].second != first[i].second) {
                error = "the parts disagree: " + part_name(p) + " was drawn with " + own[i].second + ", " +
                        part_name(parts.front()) + " with " + first[i].second + "; draw it again as the others";
                return false;
            }
        }
    }
    return true;
}

// Each part once, none missing, their frames end to end over the range.
bool parts_cover(std::vector<Part>& parts, std::string& error)
{
    // Sorting by index lets one pass step k over 0..count-1 while i walks the sorted parts: a gap
    // shows as parts[i] having another index, a duplicate as the next part having the same one.
    // The count comes from the first part; parts_agree has already made every part's count equal.
    // For example 3 parts with frames 0-100, 100-250, 250-300 and a range of 300 pass; without
    // part 1, k = 1 meets part 2 and part 1/3 is reported missing.
    std::sort(parts.begin(), parts.end(),
              [](const Part& a, const Part& b) { return a.manifest.part < b.manifest.part; });
    const int count = parts.front().manifest.parts;
    long next_frame = 0;
    for (int k = 0, i = 0; k < count; ++k) {
        // i reaching the end while k < count means the highest-numbered parts are absent.
        if (i >= static_cast<int>(parts.size()) || parts[static_cast<std::size_t>(i)].manifest.part != k) {
            error = "part " + std::to_string(k) + "/" + std::to_string(count) + " is missing: draw it (--part " +
                    std::to_string(k) + "/" + std::to_string(count) + ") and join again";
            return false;
        }
        const Part& p = parts[static_cast<std::size_t>(i)];
        if (i + 1 < static_cast<int>(parts.size()) && parts[static_cast<std::size_t>(i) + 1].manifest.part == k) {
            error = "part " + std::to_string(k) + "/" + std::to_string(count) + " is given twice: " + p.shown + " and " +
                    parts[static_cast<std::size_t>(i) + 1].shown + "; remove one";
            return false;
        }
        if (p.manifest.first != next_frame) {
            error = part_name(p) + " starts at frame " + std::to_string(p.manifest.first) + ", not " +
                    std::to_string(next_frame) + " where the part before it ends";
            return false;
        }
        // A part's end is one past its last frame, so the next part must start exactly there.
        next_frame = p.manifest.end;
        ++i;
    }
    // Ending short of range_frames means frames at the end were never drawn.
    if (next_frame != parts.front().manifest.range_frames) {
        error = "the parts end at frame " + std::to_string(next_frame) + " of " +
                std::to_string(parts.front().manifest.range_frames);
        return false;
    }
    return true;
}

// Each file as its part wrote it: its size and its checksum.
bool files_whole(const std::vector<Part>& parts, std::string& error)
{
    // Each video is read whole for its CRC-32 and byte count; both must match the manifest. This
    // check runs last in check_parts because it reads every byte of every part.
    for (const Part& p : parts) {
        std::string hex;
        std::uint64_t bytes = 0;
        std::string why;
        if (!file_checksum(p.video.string(), hex, bytes, why)) {
            error = part_name(p) + ": its video " + p.video.string() + " " + why + "; draw the part again";
            return false;
        }
        if (bytes != p.manifest.file_bytes || hex != p.manifest.file_checksum) {
            error = part_name(p) + ": its video " + p.video.string() + " is not the one its manifest describes (" +
                    std::to_string(bytes) + " bytes, the manifest says " + std::to_string(p.manifest.file_bytes) +
                    (bytes == p.manifest.file_bytes ? ", another checksum" : "") + "); draw the part again";
            return false;
        }
    }
    return true;
}

// The concat demuxer's list: each path in single quotes, a quote in it
// written as '\''. A newline cannot be written there at all.
bool write_list(const std::vector<Part>& parts, const std::string& list, std::string& error)
{
    // Paths are made absolute because the concat demuxer resolves relative ones against the list's
    // own folder. A quote cannot be escaped inside single quotes, so each ' closes the quote, adds
    // an escaped quote and reopens: it's becomes 'it'\''s'.
    std::ofstream out(list);
    for (const Part& p : parts) {
        const std::string path = fs::absolute(p.video).string();
        if (path.find('\n') != std::string::npos) {
            error = part_name(p) + ": ffmpeg cannot join a file whose path holds a newline";
            return false;
        }
        std::string quoted;
        for (char c : path) {
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        out << "file '" << quoted << "'\n";
    }
    // Closing before testing the stream also catches a write that fails only when the buffer is
    // flushed.
    out.close();
    if (!out) {
        error = "cannot write the list of parts " + list;
        return false;
    }
    return true;
}

// The settings the one-machine capture would have had, from the manifests.
void settle_from_manifest(Session& s, const Manifest& m)
{
    // These are the values a capture would take from its command line, so settle_video, the output
    // checks and the summary work from what the parts were drawn with, not from this command's
    // options. size is read as WIDTHxHEIGHT; sscanf leaves width and height unchanged where it
    // does not match.
    Options& o = s.options;
    std::sscanf(m.size.c_str(), "%dx%d", &o.width, &o.height);
    o.fit_pad = m.fit == "pad";
    o.fps = m.fps;
    o.from_ms = m.from_ms;
    o.to_ms = m.to_ms;
    o.lossless = m.encoding == "ffv1";
    s.plan.range_frames = m.range_frames;
    // The drawn size is derived from width, height and fit set just above, so it must come after
    // them.
    drawn_size(o, s.drawn_width, s.drawn_height);
}

// "joined 2 parts; their CPU time 12.1 s, 13.0 s; the frames before each
// part took 0.4 %, 1.9 % of it, the start-up 0.3 s a part; the slowest: ..."
std::string summary(const std::vector<Part>& parts)
{
    // Lists follow the parts' order, sorted by index in parts_cover. The lead-in share is
    // lead_in_seconds over cpu_seconds, 0 when no CPU time was recorded: 0.05 s of 12.1 s gives
    // 0.4 %. Start-up is the mean: 0.2 s and 0.4 s give 0.3 s.
    std::string cpu;
    std::string lead;
    double start_up = 0.0;
    const Part* slowest = &parts.front();
    for (const Part& p : parts) {
        char text[64];
        std::snprintf(text, sizeof text, "%s%.1f s", cpu.empty() ? "" : ", ", p.manifest.cpu_seconds);
        cpu += text;
        const double share = p.manifest.cpu_seconds > 0 ? 100.0 * p.manifest.lead_in_seconds / p.manifest.cpu_seconds : 0;
        std::snprintf(text, sizeof text, "%s%.1f %%", lead.empty() ? "" : ", ", share);
        lead += text;
        // On a tie the earlier part stays the slowest.
        slowest = p.manifest.cpu_seconds > slowest->manifest.cpu_seconds ? &p : slowest;
        start_up += p.manifest.start_up_seconds / static_cast<double>(parts.size());
    }
    char tail[200];
    std::snprintf(tail, sizeof tail, ", the start-up %.1f s a part; the slowest: part %d/%d on %s, %.1f s of CPU",
                  start_up, slowest->manifest.part, slowest->manifest.parts, slowest->manifest.host.c_str(),
                  slowest->manifest.cpu_seconds);
    return "joined " + std::to_string(parts.size()) + " parts; their CPU time " + cpu +
           "; the frames before each part took " + lead + " of it" + tail;
}

// The cheap checks run first, and the checksums that read every video last. parts_agree has made
// the version equal in every part, so checking the first one is enough.
bool check_parts(Session& s, std::vector<Part>& parts, std::string& error)
{
    std::vector<std::string> manifests;
    if (!find_manifests(s.options.join_paths, manifests, error)) {
        return false;
    }
    for (const std::string& path : manifests) {
        parts.emplace_back();
        // On failure the Part just added stays half filled, but the caller stops at once.
        if (!read_part(path, parts.back(), error)) {
            return false;
        }
    }
    if (!parts_agree(parts, error) || !parts_cover(parts, error) || !files_whole(parts, error)) {
        return false;
    }
    const Manifest& m = parts.front().manifest;
    if (m.version != OSTREL_VERSION) {
        error = "the parts were drawn by ostrel-capture " + m.version + ", this is " + OSTREL_VERSION +
                ": join them with the version that drew them";
        return false;
    }
    // Lossless parts can only be joined into a Matroska file, so any other extension is refused
    // before anything is written.
    if (m.encoding == "ffv1" && fs::path(s.options.video_path).extension() != ".mkv") {
        error = "the parts are lossless (FFV1 in Matroska): name the video .mkv (not " + s.options.video_path + ")";
        return false;
    }
    return true;
}

// The music from the show folder the parts were drawn from; --music and
// --silent as for a capture.
bool choose_join_music(Session& s, const Manifest& m, std::string& music, std::string& error)
{
    Options& o = s.options;
    // The folder is checked only when the music would come from it, neither --silent nor --music
    // given: it is found as a capture finds it without -C and must match the show checksum the
    // parts recorded, so the music added is the one the parts were drawn against.
    if (!o.silent && o.music_path.empty()) {
        std::string which;
        if (o.show_dir.empty()) {
            if (!find_show_folder(o.show_dir, which, error)) {
                return false;
            }
            say(which);
        }
        if (show_checksum(o.show_dir) != m.show) {
            error = "the show folder " + (o.show_dir.empty() ? std::string(".") : o.show_dir) +
                    " is not the one the parts were drawn from (its files differ): name that one with -C, or give "
                    "--music or --silent";
            return false;
        }
    }
    if (!choose_music(s, music)) {
        // choose_music gives its own message, as it does in a capture; the cleared error tells
        // join_parts to exit with 2.
        error.clear();
        return false;
    }
    return true;
}

bool join_here(Session& s, const std::vector<Part>& parts, const std::string& music, std::string& error)
{
    // settle_video fixes the video's paths and settings from the session and the music, which
    // join_command and commit_file then use.
    settle_video(s, music);
    const fs::path base = s.video_path.real.parent_path();
    std::string work = (base / ".ostrel-capture-join-XXXXXX").string();
    {
        // Stops are held so none can come between making the folder and registering it for
        // removal; mkdtemp replaces XXXXXX in work's buffer in place.
        const StopsHeld held;
        if (mkdtemp(work.data()) == nullptr) {
            error = "cannot make a working folder in " + base.string() + ": " + std::strerror(errno);
            return false;
        }
        remove_on_stop(work);
    }
    const std::string list = work + "/parts.txt";
    // The steps chain, each only after the one before succeeded; the working folder is removed
    // whatever the outcome.
    const bool ok = write_list(parts, list, error) && run_ffmpeg(join_command(s.video_settings, list), error) &&
                    commit_file(s.video_file, error);
    remove_working_folder();
    return ok;
}

}  // namespace

int join_parts(Session& s)
{
    // As in a capture: the clean-up at exit is registered, and a broken pipe shows as a failed
    // write rather than ending the process.
    std::atexit(clean_up_at_exit);
    signal(SIGPIPE, SIG_IGN);
    std::vector<Part> parts;
    std::string error;
    // Everything is checked before prepare_outputs, so a refused join leaves no output behind.
    if (!check_parts(s, parts, error)) {
        say(error);
        return 1;
    }
    // The settings must be in the Session before the music is chosen and the outputs are prepared.
    settle_from_manifest(s, parts.front().manifest);
    std::string music;
    if (!choose_join_music(s, parts.front().manifest, music, error)) {
        if (!error.empty()) {
            say(error);
        }
        // An empty error means choose_music already spoke and the command was at fault, hence 2.
        return error.empty() ? 2 : 1;
    }
    if (!find_ffmpeg(error)) {
        say(error);
        return 1;
    }
    if (!prepare_outputs(s)) {
        return 1;
    }
    // Signal clean-up is armed only once outputs exist that a stop would leave half written.
    clean_up_on_signals();
    if (!join_here(s, parts, music, error)) {
        say(error);
        abandon_file(s.video_file);
        return 1;
    }
    // The video's summary goes to stdout, flushed at once; the parts' costs go through say unless
    // --quiet is given.
    std::printf("%s\n", video_summary(s).c_str());
    std::fflush(stdout);
    if (!s.options.quiet) {
        say(summary(parts));
    }
    return 0;
}

}  // namespace capture
