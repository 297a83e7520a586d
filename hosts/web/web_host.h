// The show's host in a web page: a WebGL 2 canvas, the browser's clock and
// animation frames, and the GLUT calls the show makes. The page's script
// (hosts/web/page.js) calls the functions below; the host calls the page
// back through hosts/web/host_library.js.
#pragma once

#include <cstdint>

extern "C" {

// The start card's click: the program's start-up from full screen to the
// music, then the frame loop (main.cpp).
void web_start();

// One browser animation frame, as GLUT runs one pass of its loop: the idle
// callback, then the display routine in force if a redisplay was posted.
void web_frame();

// The canvas now has this many pixels: the viewport covers all of it, as
// GLUT's default reshape does.
void web_reshape(int width, int height);

// A key the page saw (its character code) and the menu entry chosen.
void web_key(int key, int x, int y);
void web_menu(int value);

// 1 once the show's time has passed its end. The page asks on a timer,
// because browsers draw no frame in a hidden tab and the outro, which ends
// the show from its frame, would then never come.
int web_show_over();

// The show's time now (the tick counter less start_ticks), in ms, and the
// time past which the outro ends it.
double web_show_ms();
double web_show_end();

// Still mode: the show's start-up on a virtual clock at tick 0, then single
// frames at chosen show times. A frame that is not full-view is drawn into a
// one-pixel viewport: the scenes never read pixels, so the frames after it
// come out the same, only sooner.
void web_still_begin();
void web_still_frame(std::uint32_t time_ms, int full_view);

// The show time of frame k on the grid of fps frames a second.
double web_frame_time(double frame, int fps);

// The show's table: the images it loads, its music, and each scene's name
// and window (open below, closed above, in ms of show time).
int web_image_count();
const char* web_image_file(int index);
const char* web_music_file();
int web_scene_count();
const char* web_scene_name(int index);
double web_scene_start(int index);
double web_scene_end(int index);

// 1 once the canvas has its WebGL 2 context with the GL layer on it.
int web_has_window();

// The GL error flag (0 for none), read and cleared.
int web_gl_error();

}
