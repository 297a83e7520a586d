// The program's entry: one full-screen window with a hidden cursor and a
// right-button menu, the shared start-up, the music, then the GLUT loop.
#include <GL/freeglut.h>

#include <cstdlib>

#include "platform/sound.h"
#include "platform/ticks.h"
#include "runtime/demo_state.h"

// Double-buffered RGBA with depth and stencil, plus a framebuffer alpha:
// the title's fade-in and dissolve and the credits' fade to black blend by
// destination alpha and would never show without it.
static const unsigned int display_mode = GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL | GLUT_ALPHA;

// How often the show's end is checked while no frame may be drawn.
static const unsigned int end_check_ms = 250;

static sound::Stream* music_stream = nullptr;

// The outro ends the show from its display routine, but freeglut calls no
// display routine while the window cannot be seen: minimised, wholly covered
// by another window, or off a screen too small to hold it. Idle passes go on
// and the timeline moves, yet the show would never end. This check on GLUT's
// timer ends it by the same clock and rule as the outro; while the window is
// seen, the outro's own frame comes first.
static void end_show_when_over(int)
{
    const double show_ms = static_cast<double>(tick_count()) - start_ticks;
    if (show_ms > show_end) {
        std::exit(0);
    }
    glutTimerFunc(end_check_ms, end_show_when_over, 0);
}

int main(int argc, char** argv)
{
    // The alpha must live in the GL framebuffer only. Hiding the X server's
    // 32-bit ARGB visuals keeps the window on an opaque depth-24 visual, so a
    // compositing desktop never shows it see-through where alpha is below 1.
    setenv("XLIB_SKIP_ARGB_VISUALS", "1", 0);

    glutInit(&argc, argv);
    glutInitDisplayMode(display_mode);
    glutCreateWindow("ostrel");
    glutFullScreen();
    glutSetCursor(GLUT_CURSOR_NONE);
    glutCreateMenu(on_menu);
    glutAddMenuEntry("Exit", menu_exit);
    glutAttachMenu(GLUT_RIGHT_BUTTON);

    begin_show();

    sound::Init(44100, 32, sound::init_play_unfocused);
    music_stream = sound::StreamOpen(music_file, sound::stream_loop, 0, 0);
    sound::StreamPlay(0, music_stream);
    glutTimerFunc(end_check_ms, end_show_when_over, 0);

    glutMainLoop();
    return 0;
}
