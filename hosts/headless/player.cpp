// The headless player: the offscreen host's frame loop driven along the
// frame grid, with the program's own start-up.
#include "hosts/headless/player.h"

#include <GL/freeglut.h>

#include <algorithm>

#include "hosts/headless/offscreen_host.h"
#include "platform/vardel.h"
#include "runtime/demo_state.h"

namespace player {

using schedule::Draw;
using schedule::Frame;

// Each show after the first starts this far after the last one's start, on
// the virtual clock: past the end of any show.
static const std::uint32_t show_spacing_ms = 300000;

static bool started = false;
static std::uint32_t clock_zero = 0;
static bool whole_surface = true;
static const Frame* current = nullptr;
static const OnFrame* frame_callback = nullptr;

bool open(const OpenSettings& settings, std::string& error)
{
    // The show reads its images by their bare names, as the program reads
    // them from its current directory: the texture library looks them up in
    // the show folder instead.
    if (!vardel::set_image_folder(settings.show_dir.c_str())) {
        error = "cannot enter the show folder " + settings.show_dir;   // the capture's words, unchanged
        return false;
    }
    if (!offscreen::open(settings.width, settings.height)) {
        error = "cannot make an offscreen OpenGL context of " + std::to_string(settings.width) + "x" +
                std::to_string(settings.height) + " (EGL on Mesa's surfaceless platform)";
        return false;
    }
    return true;
}

void start()
{
    offscreen::set_ticks(clock_zero);
    begin_show();
    started = true;
}

void restart()
{
    clock_zero += show_spacing_ms;
    offscreen::set_ticks(clock_zero);
    glutDisplayFunc(scene_intro);
    start_clock();
}

void close()
{
    offscreen::close();
    vardel::set_image_folder(nullptr);
}

// The scenes never set the viewport or the scissor box (the host owns them,
// as GLUT's reshape does for the program), so shrinking both changes what is
// rasterised and nothing else.
static void use_whole_surface(bool whole)
{
    if (whole == whole_surface) {
        return;
    }
    whole_surface = whole;
    if (whole) {
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, offscreen::width(), offscreen::height());
    } else {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
        glViewport(0, 0, 1, 1);
    }
}

static void hand_over_frame()
{
    if (whole_surface && current != nullptr && frame_callback != nullptr && *frame_callback) {
        (*frame_callback)(*current);
    }
}

static void play_frame(const Frame& frame, const Choose& choose)
{
    const Draw draw = choose ? choose(frame) : Draw::whole;
    if (draw == Draw::skip) {
        return;
    }
    offscreen::set_ticks(clock_zero + frame.time_ms);
    // The idle call clears the buffers: into one pixel, unless whole.
    use_whole_surface(draw == Draw::whole);
    if (draw == Draw::idle_only) {
        offscreen::idle_routine()();
        return;
    }
    current = &frame;
    offscreen::run_frame();
    current = nullptr;
}

void play(const PlaySettings& settings, const OnFrame& on_frame, const Choose& choose)
{
    if (!started) {
        start();
    }
    frame_callback = &on_frame;
    offscreen::on_swap(hand_over_frame);

    const int fps = settings.fps;
    const std::uint64_t last =
        settings.last_frame == schedule::to_show_end ? schedule::last_frame_of_show(fps) : settings.last_frame;
    std::vector<std::uint32_t> moments = settings.moments;
    std::sort(moments.begin(), moments.end());
    moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
    schedule::for_each_frame(last, moments, fps, [&choose](const Frame& frame) { play_frame(frame, choose); });

    use_whole_surface(true);
    offscreen::on_swap(nullptr);
    frame_callback = nullptr;
}

std::vector<std::uint8_t> frame_pixels() { return offscreen::read_pixels(); }
void frame_bgra(std::vector<std::uint8_t>& pixels) { offscreen::read_bgra(pixels); }
int width() { return offscreen::width(); }
int height() { return offscreen::height(); }
void (*display_routine())() { return offscreen::display_routine(); }

}  // namespace player
