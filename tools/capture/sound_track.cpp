#include "tools/capture/sound_track.h"

#include <filesystem>
#include <system_error>

#include "platform/music_file.h"
#include "runtime/show_table.h"
#include "tools/capture/messages.h"

namespace fs = std::filesystem;

namespace capture {

// Why the file cannot be the sound track, or empty: a file the program
// would not play, or one it plays only as far as it goes (cut off inside
// its last page), which ffmpeg cannot loop.
static std::string music_fault(const std::string& path)
{
    std::string why = sound::music_file_fault(path.c_str());
    if (why.empty() && !sound::music_file_ends_whole(path.c_str())) {
        why = "is cut off inside its last page (the program plays what there is; ffmpeg cannot loop it)";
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
