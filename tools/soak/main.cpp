// ostrel-soak: several whole shows back to back in one process on the
// offscreen host, printing resident memory after each. The show's own code
// allocates nothing per frame, so from the second show on the figure must
// stay flat; a rise would be a leak in the show or in what it drives.
//
//   ostrel-soak [--shows N] [--fps F] [--size WxH] [-C|--show-dir show-folder]
//
// Start-up (render state, the nineteen images) runs once, as in the
// program. Each show after it sets the clock back to zero and registers the
// intro again, as start-up does, then draws every frame up to the end of
// the show at F frames a second of show time (virtual clock).
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/headless/player.h"
#include "tools/cli/cli.h"

namespace {

// What the player plays (640x480 by default), at 30 frames a second unless
// told, and how many shows.
struct Settings {
    Settings() { play.fps = 30; }
    player::OpenSettings open;
    player::PlaySettings play;
    int shows = 5;
};

long status_kib(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0) {
            return std::atol(line.c_str() + length + 1);
        }
    }
    return -1;
}

bool parse(const std::vector<std::string>& arguments, Settings& s, std::string& error)
{
    static const std::vector<cli::Flag> flags = {
        {"--shows", nullptr, true, "a number of shows from 2 to 1000"},
        {"--fps", nullptr, true, "a whole number of frames per second from 1 to 1000"},
        {"--size", nullptr, true, "a size such as 640x480 (each side 1 to 16384)"},
        {"--show-dir", "-C", true, ""},
    };
    return cli::parse_flags(
        arguments, flags,
        [&s](const std::string& name, const std::string& value) {
            if (name == "--shows") {
                return cli::parse_whole(value, 2, 1000, s.shows);
            }
            if (name == "--fps") {
                return cli::parse_whole(value, 1, schedule::max_fps, s.play.fps);
            }
            if (name == "--size") {
                return cli::parse_size(value, s.open.width, s.open.height);
            }
            s.open.show_dir = value;
            return true;
        },
        error);
}

}  // namespace

int main(int argc, char** argv)
{
    Settings s;
    std::string error;
    if (!parse(std::vector<std::string>(argv + 1, argv + argc), s, error)) {
        std::fprintf(stderr, "ostrel-soak: %s\nusage: ostrel-soak [--shows N (2 or more)] [--fps F] [--size WxH] [-C show-folder]\n",
                     error.c_str());
        return 2;
    }
    if (!player::open(s.open, error)) {
        std::fprintf(stderr, "ostrel-soak: %s\n", error.c_str());
        return 1;
    }
    player::start();
    std::printf("ostrel-soak: %d shows of %.0f s at %d fps, %dx%d\n", s.shows, show_end / 1000.0, s.play.fps, s.open.width,
                s.open.height);
    std::printf("after start-up: resident %ld KiB\n", status_kib("VmRSS:"));
    std::printf("%5s %8s %10s %14s %14s %12s %14s\n", "show", "frames", "seconds", "resident KiB", "peak KiB",
                "vs show 2", "heap in use KiB");
    std::fflush(stdout);

    long second_show_kib = 0;
    long worst_growth_kib = 0;
    for (int show = 1; show <= s.shows; ++show) {
        if (show > 1) {
            player::restart();
        }
        const auto started = std::chrono::steady_clock::now();
        long frames = 0;
        // Up to and including the show's last moment: a frame past it would
        // end the process, as it ends the program.
        player::play(s.play, [&frames](const schedule::Frame&) { ++frames; });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const long resident = status_kib("VmRSS:");
        if (show == 2) {
            second_show_kib = resident;
        }
        const long growth = show >= 2 ? resident - second_show_kib : 0;
        if (growth > worst_growth_kib) {
            worst_growth_kib = growth;
        }
        // Heap in use beside the resident figure: a rise in both is a leak,
        // a rise in the resident figure alone is the allocator keeping pages.
        const long heap_kib = static_cast<long>(mallinfo2().uordblks / 1024);
        std::printf("%5d %8ld %10.1f %14ld %14ld %+12ld %14ld\n", show, frames, seconds, resident, status_kib("VmHWM:"),
                    show >= 2 ? growth : 0L, heap_kib);
        std::fflush(stdout);
    }
    std::printf("largest rise over show 2: %ld KiB\n", worst_growth_kib);
    return 0;
}
