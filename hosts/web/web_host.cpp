// The web page's host of the show: the GLUT calls the show makes, on a
// WebGL 2 canvas and the browser's animation frames, and the tick counter,
// from the page's clock (which runs with the music as it is heard) or, in
// still mode, a virtual one.
#include "hosts/web/web_host.h"

#include <GL/freeglut.h>
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "hosts/frame_schedule.h"
#include "hosts/glut_loop.h"
#include "platform/fixed_gl/fixed_gl.h"
#include "platform/ticks.h"
#include "runtime/demo_state.h"
#include "runtime/show_table.h"

extern "C" {
int web_page_create_context(int alpha, int depth, int stencil, int preserve);
int web_page_has_clip_control();
void web_page_clip_control(unsigned origin, unsigned depth);
int web_page_still_mode();
void web_page_full_screen();
void web_page_hide_cursor();
void web_page_add_menu_entry(const char* label, int value);
void web_page_attach_menu(int button);
void web_page_start_loop();
double web_page_ticks();
}

namespace {

using MenuCallback = void (*)(int);

MenuCallback menu_callback = nullptr;

bool virtual_clock = false;
std::uint32_t virtual_ticks = 0;

bool frame_shown = true;   // false for the still mode's frames drawn only for their state
// The canvas has no alpha: it reads and shows as opaque (in Chromium and
// Firefox, whatever alpha present() copies onto it), so present() need not
// make it so.
constexpr bool canvas_alpha = false;
int window_id = 0;   // 0 until the canvas has its context and the layer
int canvas_width = 0;
int canvas_height = 0;

}  // namespace

// The page's clock: it reads 0 until the music is heard (so start_ticks is
// 0 and the show's zero is the sound's start), then the milliseconds of
// music heard since; it never runs back.
std::uint32_t tick_count()
{
    if (virtual_clock) {
        return virtual_ticks;
    }
    return static_cast<std::uint32_t>(web_page_ticks());
}

void glutInit(int*, char**) {}
// The layer's own framebuffer always has the alpha, depth and stencil the
// show asks for.
void glutInitDisplayMode(unsigned int) {}

// The canvas's WebGL 2 context, with the fixed-function layer on it. 0 if
// the browser has no WebGL 2 or the layer cannot be made (said on the
// console); the page then says it cannot play the show.
int glutCreateWindow(const char*)
{
    // The show draws into the layer's own framebuffer (see web_reshape),
    // which has the alpha, depth and stencil the display mode asks for: the
    // canvas needs none of them, so the browser clears no depth or stencil
    // after each frame and composites the canvas as opaque, with no blending.
    const bool still = web_page_still_mode() != 0;
    const int context = web_page_create_context(canvas_alpha ? 1 : 0, 0, 0, still);
    if (context == 0) {
        return 0;
    }
    std::string error;
    fixed_gl::Gles3 gl = fixed_gl::linked_gles3();
    if (web_page_has_clip_control() != 0) {
        gl.ClipControl = web_page_clip_control;
    }
    if (!fixed_gl::start(gl, error)) {
        std::fprintf(stderr, "cannot draw the show on WebGL 2: %s\n", error.c_str());
        return 0;
    }
    window_id = context;
    return window_id;
}

void glutFullScreen() { web_page_full_screen(); }

void glutSetCursor(int cursor)
{
    if (cursor == GLUT_CURSOR_NONE) {
        web_page_hide_cursor();
    }
}

int glutCreateMenu(void (*callback)(int))
{
    menu_callback = callback;
    return 1;
}

void glutAddMenuEntry(const char* label, int value) { web_page_add_menu_entry(label, value); }
void glutAttachMenu(int button) { web_page_attach_menu(button); }

// The browser shows the canvas once the animation frame returns; what it
// shows must be the whole frame, the right way up, and opaque.
void glutSwapBuffers()
{
    if (frame_shown) {
        fixed_gl::present(canvas_alpha);
    } else {
        fixed_gl::finish_batch();
    }
}

void glutMainLoop() { web_page_start_loop(); }

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_frame() { glut_loop::run_frame(); }

// The canvas is a framebuffer object, which Mesa rasterises the other way
// up from a window: the layer draws upside down into one of its own the
// canvas's size, so that Mesa draws the pictures it draws natively.
EMSCRIPTEN_KEEPALIVE void web_reshape(int width, int height)
{
    canvas_width = width;
    canvas_height = height;
    if (window_id != 0 && !fixed_gl::draw_upside_down(width, height)) {
        std::fprintf(stderr, "cannot make a %dx%d framebuffer to draw the show in\n", width, height);
    }
    glViewport(0, 0, width, height);
}

EMSCRIPTEN_KEEPALIVE void web_key(int key, int x, int y)
{
    const glut_loop::KeyCallback key_callback = glut_loop::key_routine();
    if (key_callback != nullptr && key >= 0 && key <= 255) {
        key_callback(static_cast<unsigned char>(key), x, y);
    }
}

EMSCRIPTEN_KEEPALIVE void web_menu(int value)
{
    if (menu_callback != nullptr) {
        menu_callback(value);
    }
}

// The show's time as its frame driver would read it now, in ms.
EMSCRIPTEN_KEEPALIVE double web_show_ms() { return static_cast<double>(tick_count()) - start_ticks; }

EMSCRIPTEN_KEEPALIVE double web_show_end() { return show_end; }

EMSCRIPTEN_KEEPALIVE int web_show_over() { return web_show_ms() > show_end ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void web_still_begin()
{
    virtual_clock = true;
    virtual_ticks = 0;
    begin_show();
}

EMSCRIPTEN_KEEPALIVE void web_still_frame(std::uint32_t time_ms, int full_view)
{
    virtual_ticks = time_ms;
    frame_shown = full_view != 0;
    if (full_view != 0) {
        glViewport(0, 0, canvas_width, canvas_height);
    } else {
        glViewport(0, 0, 1, 1);
    }
    web_frame();
    frame_shown = true;
}

// The frame schedule, for the still mode's virtual clock.
EMSCRIPTEN_KEEPALIVE double web_frame_time(double frame, int fps)
{
    return schedule::frame_time_ms(static_cast<std::uint64_t>(frame), fps);
}

// The show's table, for the page (which images to fetch) and its tests.
EMSCRIPTEN_KEEPALIVE int web_image_count() { return texture_file_count; }
EMSCRIPTEN_KEEPALIVE const char* web_image_file(int i) { return texture_files[i].file; }
EMSCRIPTEN_KEEPALIVE const char* web_music_file() { return music_file; }
EMSCRIPTEN_KEEPALIVE int web_scene_count() { return scene_count; }
EMSCRIPTEN_KEEPALIVE const char* web_scene_name(int i) { return show_scenes[i].name; }
EMSCRIPTEN_KEEPALIVE double web_scene_start(int i) { return window_start(i); }
EMSCRIPTEN_KEEPALIVE double web_scene_end(int i) { return show_scenes[i].window_end; }

EMSCRIPTEN_KEEPALIVE int web_has_window() { return window_id != 0 ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE int web_gl_error() { return static_cast<int>(glGetError()); }

}
