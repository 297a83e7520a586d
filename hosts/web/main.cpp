// The show's entry in a web page. The page loads with the canvas and its GL
// context made; the start card's click then runs the rest of the program's
// start-up in the program's order, because browsers allow full screen and
// sound only from a click: full screen, hidden cursor, the menu, the render
// state and images, the zero of the clock, the music, the frame loop.
#include <GL/freeglut.h>
#include <emscripten.h>

#include "hosts/web/web_host.h"
#include "runtime/demo_state.h"
#include "runtime/show_table.h"

extern "C" void web_page_play_music(const char* file);

// The same framebuffer as the program's: with alpha, which the title's and
// the credits' fades blend by.
static const unsigned int display_mode = GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL | GLUT_ALPHA;

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(display_mode);
    glutCreateWindow("ostrel");
    return 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE void web_start()
{
    dress_window();

    begin_show();

    web_page_play_music(music_file);
    glutMainLoop();
}
