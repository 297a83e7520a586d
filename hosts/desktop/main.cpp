// The program's entry: one full-screen window with a hidden cursor and a
// right-button menu, the shared start-up, the music, then the GLUT loop.
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/sound.h"
#include "platform/ticks.h"
#include "hosts/desktop/window_visual.h"
#include "runtime/demo_state.h"

// Double-buffered RGBA with depth and stencil, plus a framebuffer alpha:
// the title's fade-in and dissolve and the credits' fade to black blend by
// destination alpha and would never show without it.
static const unsigned int display_mode_with_alpha = GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL | GLUT_ALPHA;
// Where no opaque visual offers that alpha (a 16-bit screen), the same
// without it: those overlays then show at full weight.
static const unsigned int display_mode_without_alpha = GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL;

// How often the show's end is checked while no frame may be drawn.
static const unsigned int end_check_ms = 250;

static sound::Stream* music_stream = nullptr;

// Frames shown so far. Every display routine ends in glutSwapBuffers, which
// the program's link routes through here (--wrap, in CMakeLists.txt).
static unsigned long frames_shown = 0;
extern "C" void __real_glutSwapBuffers();
extern "C" void __wrap_glutSwapBuffers()
{
    ++frames_shown;
    __real_glutSwapBuffers();
}

// The outro ends the show from its display routine, but freeglut calls no
// display routine while the window cannot be seen: minimised, wholly covered
// by another window, or off a screen too small to hold it. Idle passes go on
// and the timeline moves, yet the show would never end. This check on GLUT's
// timer ends it by the same clock and rule as the outro, but only when no
// frame has been shown since its previous tick: while the window is seen,
// the outro's own frame is always the way out, even when the timer comes
// due between the last idle pass and that frame.
static void end_show_when_over(int)
{
    static unsigned long frames_at_last_check = 0;
    const bool frame_shown = frames_shown != frames_at_last_check;
    frames_at_last_check = frames_shown;
    const double show_ms = static_cast<double>(tick_count()) - start_ticks;
    if (show_ms > show_end && !frame_shown) {
        std::exit(0);
    }
    glutTimerFunc(end_check_ms, end_show_when_over, 0);
}

// The X display GLUT will open: the one named after -display, else $DISPLAY
// (null). Read before glutInit, which takes its own options off the line.
static const char* display_argument(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-display") == 0) {
            return argv[i + 1];
        }
    }
    return nullptr;
}

// The display mode with alpha where an opaque visual offers it, else without;
// where GL has no opaque visual at all, says so and ends with status 1.
static unsigned int usable_display_mode(const char* display_name)
{
    for (unsigned int mode : {display_mode_with_alpha, display_mode_without_alpha}) {
        if (window_visual_exists(display_name, mode)) {
            return mode;
        }
    }
    std::fputs("ostrel: this screen offers no opaque OpenGL visual (try a colour depth of 16 or 24 bits)\n", stderr);
    std::exit(1);
}

int main(int argc, char** argv)
{
    // The alpha must live in the GL framebuffer only. Hiding the X server's
    // 32-bit ARGB visuals keeps the window on an opaque depth-24 visual, so a
    // compositing desktop never shows it see-through where alpha is below 1.
    setenv("XLIB_SKIP_ARGB_VISUALS", "1", 0);

    const char* display_name = display_argument(argc, argv);
    glutInit(&argc, argv);
    glutInitDisplayMode(usable_display_mode(display_name));
    glutCreateWindow("ostrel");
    dress_window();

    begin_show();

    sound::Init();
    music_stream = sound::StreamOpen(music_file);
    sound::StreamPlay(music_stream);
    glutTimerFunc(end_check_ms, end_show_when_over, 0);

    glutMainLoop();
    return 0;
}
