#include "tools/capture/progress.h"

#include <cstdio>

namespace capture {

static const int bar_cells = 24;
static const double redraw_interval = 0.1;   // seconds: a steady bar, few writes

static double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// m:ss of wall time.
static std::string clock_text(double seconds)
{
    const long whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

std::string progress_bar_text(const Progress& p, double seconds)
{
    const long total = p.total > 0 ? p.total : 1;
    const int filled = static_cast<int>(static_cast<long long>(bar_cells) * p.done / total);
    std::string bar(static_cast<std::size_t>(bar_cells), '.');
    for (int i = 0; i < filled && i < bar_cells; ++i) {
        bar[static_cast<std::size_t>(i)] = '#';
    }
    char text[160];
    if (seconds <= 0.0 || p.done == 0) {
        std::snprintf(text, sizeof text, "[%s] %ld/%ld frames", bar.c_str(), p.done, p.total);
    } else {
        const double fps = p.done / seconds;
        const double real_time = p.show_ms / 1000.0 / seconds;
        const double left = (p.total - p.done) / fps;
        std::snprintf(text, sizeof text, "[%s] %ld/%ld frames  %.1f fps  %.2fx real time  %s left", bar.c_str(),
                      p.done, p.total, fps, real_time, clock_text(left).c_str());
    }
    return text;
}

void progress_begin(Progress& p, long total, bool bar)
{
    p.total = total;
    p.done = 0;
    p.show_ms = 0;
    p.bar = bar;
    p.start = std::chrono::steady_clock::now();
    p.last_drawn = p.start;
    if (p.bar) {
        std::fprintf(stderr, "\r%s\033[K", progress_bar_text(p, 0.0).c_str());
    }
}

void progress_step(Progress& p, std::uint32_t show_ms)
{
    ++p.done;
    p.show_ms = show_ms;
    if (!p.bar) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (std::chrono::duration<double>(now - p.last_drawn).count() >= redraw_interval) {
        p.last_drawn = now;
        std::fprintf(stderr, "\r%s\033[K", progress_bar_text(p, seconds_since(p.start)).c_str());
    }
}

std::string progress_end(Progress& p)
{
    const double seconds = seconds_since(p.start);
    if (p.bar) {
        std::fprintf(stderr, "\r\033[K");
        p.bar = false;
    }
    char text[160];
    const double fps = seconds > 0.0 ? p.done / seconds : 0.0;
    const double real_time = seconds > 0.0 ? p.show_ms / 1000.0 / seconds : 0.0;
    std::snprintf(text, sizeof text, "%ld frames drawn in %.1f s: %.1f fps, %.2fx real time", p.done, seconds, fps,
                  real_time);
    return text;
}

}  // namespace capture
