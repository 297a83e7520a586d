#include "tools/capture/sound_track.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/music_file.h"
#include "runtime/show_table.h"
#include "tools/capture/messages.h"

namespace fs = std::filesystem;

namespace capture {

static const int page_header_bytes = 27;   // "OggS" ... the count of lacing values
static const int granule_at = 6;           // where a page header holds its granule position

// The granule position of the page that ends the file: in a Vorbis stream,
// how many samples have been played by its end; 0 (or -1) in a page that
// holds only the stream's headers. -1 if no page ends the file.
static long long last_granule(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const long long size = in.tellg();
    const long long from = std::max(0LL, size - static_cast<long long>(sound::max_page_bytes));
    std::string tail(static_cast<std::size_t>(std::max(0LL, size - from)), '\0');
    in.seekg(from);
    in.read(&tail[0], static_cast<std::streamsize>(tail.size()));
    for (std::size_t at = tail.rfind("OggS"); at != std::string::npos && in;
         at = at == 0 ? std::string::npos : tail.rfind("OggS", at - 1)) {
        if (at + page_header_bytes > tail.size()) {
            continue;
        }
        const std::size_t lacing = static_cast<unsigned char>(tail[at + page_header_bytes - 1]);
        std::size_t end = at + page_header_bytes + lacing;
        for (std::size_t i = 0; i < lacing && end <= tail.size(); ++i) {
            end += static_cast<unsigned char>(tail[at + page_header_bytes + i]);
        }
        if (end == tail.size()) {
            unsigned long long granule = 0;
            for (int b = 7; b >= 0; --b) {
                granule = granule << 8 | static_cast<unsigned char>(tail[at + granule_at + b]);
            }
            return static_cast<long long>(granule);
        }
    }
    return -1;
}

// Why the file cannot be the sound track, or empty: a file the program
// would not play; one it plays only as far as it goes (cut off inside its
// last page), which ffmpeg cannot loop; or one that holds no sound at all,
// only the stream's headers, which the program plays as silence and
// ffmpeg refuses ("End of file").
static std::string music_fault(const std::string& path)
{
    std::string why = sound::music_file_fault(path.c_str());
    if (why.empty() && !sound::music_file_ends_whole(path.c_str())) {
        why = "is cut off inside its last page (the program plays what there is; ffmpeg cannot loop it)";
    }
    if (why.empty() && last_granule(path) <= 0) {
        why = "holds no sound, only the stream's headers";
    }
    return why;
}

bool choose_music(Session& s, std::string& music)
{
    const Options& o = s.options;
    music.clear();
    if (o.video_path.empty() || o.silent) {
        s.video_note = ", silent";
        return true;
    }
    if (!o.music_path.empty()) {
        const std::string why = music_fault(o.music_path);
        if (!why.empty()) {
            say("the music " + o.music_path + " " + why + "; give another file or --silent");
            return false;
        }
        music = fs::absolute(o.music_path).string();
        s.video_note = ", music from " + o.music_path;
        return true;
    }
    const fs::path track = fs::path(o.show_dir.empty() ? "." : o.show_dir) / music_file;
    std::error_code failure;
    if (!fs::exists(fs::symlink_status(track, failure))) {
        say(std::string("no ") + music_file + " in the show folder, so the video is silent");
    } else if (const std::string why = music_fault(track.string()); !why.empty()) {
        say(std::string(music_file) + " in the show folder " + why + ", so the video is silent");
    } else {
        music = fs::absolute(track).string();
        s.video_note = std::string(", music from ") + music_file;
        return true;
    }
    s.video_note = ", silent";
    return true;
}

void settle_video(Session& session, const std::string& music)
{
    const Options& o = session.options;
    VideoSettings& s = session.video_settings;
    s.path = session.video_file.temporary.empty() ? session.video_file.target : session.video_file.temporary;
    s.music = music;
    s.width = session.drawn_width;
    s.height = session.drawn_height;
    s.frame_width = o.width;
    s.frame_height = o.height;
    s.fps = o.fps;
    s.from_ms = o.from_ms;
    s.frames = session.plan.range_frames;
    s.encoding.quality = o.quality;
    s.encoding.preset = o.preset;
    s.encoding.lossless = o.lossless;
    // Segments side by side share the cores: an encoder in each with
    // threads for every core only adds switching between them.
    s.encoding.threads = o.segment_threads;
}

}  // namespace capture
