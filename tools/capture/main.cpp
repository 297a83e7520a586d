// ostrel-capture: the show drawn offline on a virtual clock, frame by frame
// at exact times however slowly, and written as stills, a PNG sequence, a
// storyboard or a video with the music. It is a second host of the show's
// own code: the same start-up, frame driver and scenes as the program, on an
// offscreen GL context instead of a window.
//
// Its rooms: options (the command line), plan (which frames, cut into
// segments), drawing (one process on the headless player), segments (the
// processes side by side), outputs and output_file (what is written, whole
// or not at all), sound_track and video (the encoding), child_process and
// signals (the processes it starts, and how a stop ends them); part, manifest
// and join (a video drawn in parts on many machines, checked and joined).
#include <limits.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "tools/capture/drawing.h"
#include "tools/capture/messages.h"
#include "tools/capture/join.h"
#include "tools/capture/outputs.h"
#include "tools/capture/part.h"
#include "tools/capture/segments.h"
#include "tools/capture/show_folder.h"
#include "tools/capture/signals.h"
#include "tools/capture/sound_track.h"
#include "tools/capture/video.h"

using namespace capture;

namespace {

Session run;

// A process started by a capture in segments: it ends with the capture
// that started it, however that ended.
int draw_segment(const std::string& music)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() == 1) {
        return 1;
    }
    const Options& o = run.options;
    const Segment segment{o.segment_first, std::min<long>(o.segment_end, static_cast<long>(run.plan.frames.size()))};
    return draw_here(run, segment, music);
}

int draw(const std::string& music, const std::vector<std::string>& arguments)
{
    const Options& o = run.options;
    const int jobs = processes_to_use(run);
    const std::vector<Segment> segments = cut_at_moments(
        run.plan, split_plan(run.plan, jobs, static_cast<double>(run.drawn_width) * run.drawn_height, o.jobs > 0));
    if (segments.size() > 1) {
        settle_video(run, music);
        return draw_in_segments(run, segments, jobs, arguments);
    }
    return draw_here(run, segments.front(), music);
}

// Every path the user gives is taken from the folder the capture was
// started in: one that has been removed is told at once.
bool current_folder_exists()
{
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr) {
        say(std::string("cannot use the current folder (") + std::strerror(errno) + "; was it removed?)");
        return false;
    }
    return true;
}

int capture_main(int argc, char** argv)
{
    std::string error;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    Options& o = run.options;
    if (!parse_options(arguments, o, error)) {
        say(error);
        std::fprintf(stderr, "Try 'ostrel-capture --help'.\n");
        return 2;
    }
    if (o.help || o.version) {
        std::fputs(o.help ? usage_text().c_str() : ("ostrel-capture " + std::string(OSTREL_VERSION) + "\n").c_str(),
                   stdout);
        return 0;
    }
    if (!o.join_paths.empty()) {
        return current_folder_exists() ? join_parts(run) : 1;
    }
    if (!make_plan(o, run.plan, error)) {
        say(error);
        return 2;
    }
    if (!current_folder_exists()) {
        return 1;
    }
    std::atexit(clean_up_at_exit);
    // A reader that has gone (an output on a pipe, ffmpeg ended) shows as a
    // failed write with its own message, in every process of the capture.
    signal(SIGPIPE, SIG_IGN);
    drawn_size(o, run.drawn_width, run.drawn_height);
    run.is_segment = o.segment_end > 0;
    run.is_part = o.part_count > 0;
    // Without -C: here, else the installed show; never a blank show by
    // mistake, and never without saying which (the segments say nothing).
    if (o.show_dir.empty()) {
        std::string which;
        if (!find_show_folder(o.show_dir, which, error)) {
            say(error);
            return 1;
        }
        if (!run.is_segment) {
            say(which);
        }
    }
    std::string music;
    // A part is silent: the join adds the music.
    if (!run.is_segment && !run.is_part && !choose_music(run, music)) {
        return 2;
    }
    if (!run.is_segment && !o.video_path.empty() && !find_ffmpeg(error)) {
        say(error);   // once, not once by each segment
        return 1;
    }
    if ((run.is_part && !make_part_folder(run)) || !prepare_outputs(run)) {
        return 1;
    }
    clean_up_on_signals();
    if (run.is_part) {
        return draw_part(run);
    }
    return run.is_segment ? draw_segment(music) : draw(music, arguments);
}

}  // namespace

int main(int argc, char** argv)
{
    // The last word on anything the file system throws: one line, and the
    // clean-up at exit removes what was half written.
    try {
        return capture_main(argc, argv);
    } catch (const std::exception& failure) {
        say(failure.what());
        return 1;
    }
}
