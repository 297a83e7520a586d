// ostrel-soak: several whole shows back to back in one process on the
// offscreen host, printing resident memory after each. The show's own code
// allocates nothing per frame, so from the second show on the figure must
// stay flat; a rise would be a leak in the show or in what it drives.
//
//   ostrel-soak [--shows N] [--fps F] [--size WxH] [-C show-folder]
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

#include "platform/player.h"

namespace {

struct Settings {
    int shows = 5;
    int fps = 30;
    int width = 640;
    int height = 480;
    std::string show_dir;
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

bool parse(int argc, char** argv, Settings& s)
{
    // Every option takes a value: they come in pairs.
    if (argc % 2 != 1) {
        return false;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const char* value = argv[i + 1];
        if (a == "--shows") {
            s.shows = std::atoi(value);
        } else if (a == "--fps") {
            s.fps = std::atoi(value);
        } else if (a == "--size") {
            if (std::sscanf(value, "%dx%d", &s.width, &s.height) != 2) {
                return false;
            }
        } else if (a == "-C") {
            s.show_dir = value;
        } else {
            return false;
        }
    }
    return s.shows >= 2 && s.fps > 0 && s.width > 0 && s.height > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Settings s;
    if (!parse(argc, argv, s)) {
        std::fprintf(stderr, "usage: ostrel-soak [--shows N (2 or more)] [--fps F] [--size WxH] [-C show-folder]\n");
        return 2;
    }
    player::Settings settings;
    settings.width = s.width;
    settings.height = s.height;
    settings.fps = s.fps;
    settings.show_dir = s.show_dir;
    std::string error;
    if (!player::open(settings, error)) {
        std::fprintf(stderr, "ostrel-soak: %s\n", error.c_str());
        return 1;
    }
    player::start();
    std::printf("ostrel-soak: %d shows of %.0f s at %d fps, %dx%d\n", s.shows, show_end / 1000.0, s.fps, s.width,
                s.height);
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
        player::play(settings, [&frames](const player::Frame&) { ++frames; });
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
