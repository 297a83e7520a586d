// ostrel-capture-gles: the show drawn through the fixed-function GL layer on
// an OpenGL ES 3.0 context, offscreen, on the capture's virtual clock, and
// written as stills. It takes ostrel-capture's --frame, --dir, --size, --fps
// and --show-dir and draws exactly the frames that ostrel-capture draws, so
// the two pictures of one moment show what the layer changes.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/offscreen_host.h"
#include "runtime/demo_state.h"
#include "tools/capture/options.h"
#include "tools/capture/picture.h"
#include "tools/capture/plan.h"

namespace fs = std::filesystem;

namespace {

// The text that --help prints. capture::parse_options parses the TIME forms it lists, not this
// file.
const char* const usage = R"(Usage: ostrel-capture-gles --frame TIME [--frame TIME ...] [OPTIONS]
The show drawn through the fixed-function GL layer on OpenGL ES 3.0, offscreen.
  -f, --frame TIME     a PNG of the moment TIME, named at-000000ms.png
  -d, --dir DIR        where the pictures go (default: .)
      --size WxH       frame size in pixels (default: 640x480)
  -r, --fps N          frames per second of show time (default: 60)
  -C, --show-dir DIR   the folder with the show's images (default: .)
TIME as for ostrel-capture: 6, 6.5s, 6500ms, 1:30.
)";

// The planned frame that main is running, which take_frame reads when the host swaps. It stays
// null until the loop starts.
capture::PlannedFrame const* current = nullptr;
// Made absolute before main enters the show folder; a relative path would afterwards point inside
// that folder.
fs::path out_dir;
// The exit status: 0, or 1 after the first failed write. A failure also makes take_frame return at
// once and breaks the frame loop.
int status = 0;

void say(const std::string& message)
{
    std::fprintf(stderr, "ostrel-capture-gles: %s\n", message.c_str());
}

// Written beside its final name and renamed, so a picture is whole or absent.
void take_frame()
{
    // Frames the plan does not mark as stills are drawn but not written.
    if (current == nullptr || !current->still || status != 0) {
        return;
    }
    const capture::Picture frame =
        capture::picture_from_rgba(offscreen::read_pixels(), offscreen::width(), offscreen::height());
    char name[64];
    // A show time of 6500 ms gives at-006500ms.png.
    std::snprintf(name, sizeof name, "at-%06lums.png", static_cast<unsigned long>(current->time_ms));
    const fs::path final_path = out_dir / name;
    // The partial file starts with a dot and lies in the same folder as the final name, so the
    // rename only moves a name within that folder.
    const fs::path partial = out_dir / (std::string(".") + name + ".partial");
    std::string error;
    std::error_code failure;
    if (!capture::write_png(partial.string(), frame, error)) {
        say(error);
        status = 1;
        return;
    }
    fs::rename(partial, final_path, failure);
    if (failure) {
        say("cannot write " + final_path.string() + ": " + failure.message());
        // Removes the partial after a failed rename. The error code is reused, and a failed
        // removal is not reported.
        fs::remove(partial, failure);
        status = 1;
        return;
    }
    std::printf("wrote %s\n", final_path.string().c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    capture::Options options;
    std::string error;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!capture::parse_options(arguments, options, error)) {
        say(error);
        // Exit code 2 means a bad command line; 1 means a failure while running.
        return 2;
    }
    if (options.help) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (!options.sequence_dir.empty() || !options.storyboard_path.empty() || !options.video_path.empty()) {
        say("only stills (--frame); ostrel-capture makes sequences, storyboards and videos");
        return 2;
    }
    capture::Plan plan;
    if (!capture::make_plan(options, plan, error)) {
        say(error);
        return 2;
    }
    std::error_code failure;
    out_dir = fs::absolute(options.frame_dir);
    // create_directories returns false both for a folder that already exists and on failure, so
    // only a set error code stops the program.
    if (!fs::create_directories(out_dir, failure) && failure) {
        say("cannot make the folder " + options.frame_dir + ": " + failure.message());
        return 1;
    }
    if (!options.show_dir.empty() && chdir(options.show_dir.c_str()) != 0) {
        say("cannot enter the show folder " + options.show_dir);
        return 1;
    }
    if (!offscreen::open(options.width, options.height)) {
        say("cannot make an offscreen OpenGL ES 3.0 context of " + std::to_string(options.width) + "x" +
            std::to_string(options.height) + " (EGL on Mesa's surfaceless platform)");
        return 1;
    }
    // The start-up runs at tick 0. take_frame is hooked on only after begin_show, so the
    // start-up's own swaps write nothing.
    offscreen::set_ticks(0);
    begin_show();
    offscreen::on_swap(take_frame);
    for (const capture::PlannedFrame& frame : plan.frames) {
        current = &frame;
        // Each frame's clock is set before the frame runs, so the show sees exactly the planned
        // time.
        offscreen::set_ticks(frame.time_ms);
        offscreen::run_frame();
        if (status != 0) {
            break;
        }
    }
    offscreen::close();
    return status;
}
