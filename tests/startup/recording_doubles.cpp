// Recording doubles of GLUT and the music layer for the start-up test.
// glutCreateWindow brings up a real offscreen context, so the render state
// that start-up sets can be read back from GL itself.
#include "startup/recording_doubles.h"

#include <GL/freeglut.h>

#include "hosts/headless/offscreen_host.h"
#include "platform/sound.h"
#include "platform/ticks.h"
#include "hosts/desktop/window_visual.h"
#include "runtime/demo_state.h"

// Each double appends one line here in call order, and the start-up test compares the whole list,
// so each entry's exact text matters.
std::vector<std::string> startup_calls;
// tick_count returns this unchanged, so a test sets it first to fix what the program reads as the
// time.
std::uint32_t startup_ticks = 0;
// Registration doubles keep the last callback they got here, so tests can compare it with the
// program's own functions or call it directly.
void (*registered_display)() = nullptr;
void (*registered_idle)() = nullptr;
void (*registered_keyboard)(unsigned char, int, int) = nullptr;
void (*registered_menu)(int) = nullptr;
void (*registered_timer)(int) = nullptr;

static void note(const std::string& call) { startup_calls.push_back(call); }

// Says how many texture slots had been written when the clock was read, so
// the order test shows whether the images were loaded before the zero.
std::uint32_t tick_count()
{
    // Counts the texture_table slots holding any nonzero id at the moment the clock is read.
    int loaded = 0;
    for (TextureId id : texture_table) {
        loaded += id != 0 ? 1 : 0;
    }
    note("tick_count after " + std::to_string(loaded) + " image loads");
    return startup_ticks;
}

void glutInit(int* argc, char** argv)
{
    // With the test's arguments this gives "glutInit(3 ostrel -display :99)".
    std::string text = "glutInit(" + std::to_string(*argc);
    for (int i = 0; i < *argc; ++i) {
        text += std::string(" ") + argv[i];
    }
    note(text + ")");
}
void glutInitDisplayMode(unsigned int mode) { note("glutInitDisplayMode(" + std::to_string(mode) + ")"); }
int glutCreateWindow(const char* title)
{
    note(std::string("glutCreateWindow(") + title + ")");
    // A real 320 by 240 offscreen context is made current here, so later GL calls act on state
    // that glGet can read back.
    offscreen::open(320, 240);
    return 1;
}
void glutFullScreen() { note("glutFullScreen"); }
void glutSetCursor(int cursor) { note("glutSetCursor(" + std::to_string(cursor) + ")"); }
int glutCreateMenu(void (*callback)(int))
{
    registered_menu = callback;
    note("glutCreateMenu");
    return 1;
}
void glutAddMenuEntry(const char* label, int value)
{
    note(std::string("glutAddMenuEntry(") + label + ", " + std::to_string(value) + ")");
}
void glutAttachMenu(int button) { note("glutAttachMenu(" + std::to_string(button) + ")"); }
void glutDisplayFunc(void (*callback)())
{
    registered_display = callback;
    note("glutDisplayFunc");
}
void glutIdleFunc(void (*callback)())
{
    registered_idle = callback;
    note("glutIdleFunc");
}
void glutKeyboardFunc(void (*callback)(unsigned char, int, int))
{
    registered_keyboard = callback;
    note("glutKeyboardFunc");
}
void glutTimerFunc(unsigned int ms, void (*callback)(int), int value)
{
    registered_timer = callback;
    note("glutTimerFunc(" + std::to_string(ms) + ", " + std::to_string(value) + ")");
}
// Returns at once instead of looping, so the program's main returns after start-up.
void glutMainLoop() { note("glutMainLoop"); }
void glutPostRedisplay() { note("glutPostRedisplay"); }
void glutSwapBuffers() { note("glutSwapBuffers"); }

bool window_visual_exists(const char* display_name, unsigned int display_mode)
{
    note(std::string("window_visual_exists(") + (display_name != nullptr ? display_name : "null") + ", " +
         std::to_string(display_mode) + ")");
    // Always answers yes, so start-up goes on to glutInitDisplayMode.
    return true;
}

namespace sound {
struct Stream {};
// StreamOpen returns this one object for any file, and StreamPlay records whether it got that same
// pointer.
static Stream opened;

bool Init()
{
    note("sound::Init");
    return true;
}
Stream* StreamOpen(const char* file)
{
    note(std::string("sound::StreamOpen(") + file + ")");
    return &opened;
}
bool StreamPlay(Stream* stream)
{
    note(std::string("sound::StreamPlay(") + (stream == &opened ? "opened stream)" : "?)"));
    return true;
}
}  // namespace sound
