// The show in one table: which picture sits in which texture slot and what
// start-up says when it cannot load it, and which scene plays when. Every
// other part of the program, and every tool and test, reads these facts from
// here; the build writes the list of files from it for the scripts.
#pragma once

#include "scenes/scenes.h"

// ---- texture slots ----
// Named by the picture they hold, so a scene's code says which one it draws.
// Slot 10 is never loaded and stays 0; the tile pictures skip the number 5.
constexpr int texture_slots = 20;
constexpr int slot_af = 0;          // tunnel A's panels
constexpr int slot_sticks8 = 1;     // the cubes of both cube scenes
constexpr int slot_tentacle = 2;    // the spinning cube's overlay
constexpr int slot_ts2 = 3;         // the intro's title
constexpr int slot_sticks7 = 4;     // the cubes' other face
constexpr int slot_cubes = 5;       // the cube lattice's overlay
constexpr int slot_tile_1 = 6;      // the sliding puzzle's tiles ...
constexpr int slot_tile_2 = 7;
constexpr int slot_tile_3 = 8;
constexpr int slot_tile_4 = 9;
constexpr int slot_tile_6 = 11;
constexpr int slot_tile_7 = 12;
constexpr int slot_tile_8 = 13;     // ... up to here
constexpr int slot_pz = 14;         // the sliding puzzle's backdrop
constexpr int slot_el = 15;         // tunnel A's overlay
constexpr int slot_tovl = 16;       // tunnel B's overlay
constexpr int slot_cb = 17;         // the blobs' overlay
constexpr int slot_ttx = 18;        // tunnel B's panels
constexpr int slot_cred2 = 19;      // the credits

struct TextureFile {
    int slot;
    const char* file;      // in the current directory
    const char* message;   // not always the file's stem: "ts2.png" says "ts"
};

// In load order, which is slot order.
constexpr TextureFile texture_files[] = {
    {slot_af, "af.png", "could not load image af..."},
    {slot_sticks8, "sticks8.png", "could not load image sticks8..."},
    {slot_tentacle, "tentacle.png", "could not load image tentacle..."},
    {slot_ts2, "ts2.png", "could not load image ts..."},
    {slot_sticks7, "sticks7.png", "could not load image sticks7..."},
    {slot_cubes, "cubes.png", "could not load image cubes..."},
    {slot_tile_1, "1.png", "could not load image 1..."},
    {slot_tile_2, "2.png", "could not load image 2..."},
    {slot_tile_3, "3.png", "could not load image 3..."},
    {slot_tile_4, "4.png", "could not load image 4..."},
    {slot_tile_6, "6.png", "could not load image 6..."},
    {slot_tile_7, "7.png", "could not load image 7..."},
    {slot_tile_8, "8.png", "could not load image 8..."},
    {slot_pz, "pz.png", "could not load image pz..."},
    {slot_el, "el.png", "could not load image el..."},
    {slot_tovl, "tovl.png", "could not load image tovl..."},
    {slot_cb, "cb.png", "could not load image cb..."},
    {slot_ttx, "ttx.png", "could not load image ttx..."},
    {slot_cred2, "cred2.png", "could not load image cred..."},
};
constexpr int texture_file_count = sizeof texture_files / sizeof texture_files[0];

// The music, streamed from the current directory.
constexpr const char* music_file = "0409.ogg";

// ---- the timeline ----
// Each scene's window is open below and closed above, in ms of scene_time,
// and starts where the one before it ends. The outro has no end of its own:
// it stays until it ends the process once scene_time passes show_end.
struct ShowScene {
    const char* name;      // for labels and messages
    void (*display)();
    const char* routine;   // the display routine's own name, for the tests
                           // that see the program only from outside
    float window_end;
    // The animation values that move once per idle call in this window
    // (frame_driver.cpp), or nothing.
    void (*advance)();
};

// The per-call steps of the frame driver.
void advance_tunnel_a();
void advance_puzzle();
void advance_tunnel_b();

constexpr float show_end = 225000.0f;

constexpr ShowScene show_scenes[] = {
    {"intro", scene_intro, "scene_intro", 13000.0f, nullptr},
    {"tunnel A", scene_tunnel_a, "scene_tunnel_a", 52000.0f, advance_tunnel_a},
    {"spinning cube", scene_spinning_cube, "scene_spinning_cube", 84500.0f, nullptr},
    {"cube lattice", scene_cube_lattice, "scene_cube_lattice", 115000.0f, nullptr},
    {"sliding puzzle", scene_puzzle, "scene_puzzle", 136000.0f, advance_puzzle},
    {"tunnel B", scene_tunnel_b, "scene_tunnel_b", 168600.0f, advance_tunnel_b},
    {"blobs", scene_blobs, "scene_blobs", 205000.0f, nullptr},
    {"outro", scene_outro, "scene_outro", show_end, nullptr},
};
constexpr int scene_count = sizeof show_scenes / sizeof show_scenes[0];

// The scene whose display routine is the given one, looked up by the
// compiler: a routine with no row is not a constant, so it fails the build.
constexpr int scene_of(void (*display)())
{
    for (int scene = 0; scene < scene_count; ++scene) {
        if (show_scenes[scene].display == display) {
            return scene;
        }
    }
    throw "no scene of the show table is drawn by this routine";
}
constexpr float window_end_of(void (*display)()) { return show_scenes[scene_of(display)].window_end; }

// The window ends by name, for the scenes that test their own windows: by
// display routine, so the rows may move without changing them.
constexpr float intro_end = window_end_of(scene_intro);
constexpr float tunnel_a_end = window_end_of(scene_tunnel_a);
constexpr float spinning_cube_end = window_end_of(scene_spinning_cube);
constexpr float cube_lattice_end = window_end_of(scene_cube_lattice);
constexpr float puzzle_end = window_end_of(scene_puzzle);
constexpr float tunnel_b_end = window_end_of(scene_tunnel_b);
constexpr float blobs_end = window_end_of(scene_blobs);

// Each window starts where the one before it ends: the rows are in time order.
constexpr bool windows_ascend()
{
    for (int scene = 1; scene < scene_count; ++scene) {
        if (!(show_scenes[scene - 1].window_end < show_scenes[scene].window_end)) {
            return false;
        }
    }
    return show_scenes[scene_count - 1].window_end == show_end;
}
static_assert(windows_ascend(), "the show table's rows are in time order and the outro's window ends the show");

// Where a scene's window starts: the end of the one before, or 0.
constexpr float window_start(int scene) { return scene == 0 ? 0.0f : show_scenes[scene - 1].window_end; }

// The timeline as plain values, without the routines' addresses: for the
// tools that link none of the show's code (the compiler works it out).
struct SceneWindow {
    const char* name;
    const char* routine;
    float start;
    float end;
};
struct Timeline {
    SceneWindow scenes[scene_count];
};
constexpr Timeline timeline_of_show()
{
    Timeline timeline{};
    for (int scene = 0; scene < scene_count; ++scene) {
        timeline.scenes[scene] = SceneWindow{show_scenes[scene].name, show_scenes[scene].routine, window_start(scene),
                                             show_scenes[scene].window_end};
    }
    return timeline;
}
constexpr Timeline show_timeline = timeline_of_show();

// The outro's credits hold, then fade to black (the music fades with them).
constexpr float credits_hold_end = 212000.0f;
constexpr float credits_fade_end = 217000.0f;

// The scene whose window holds the time t; the outro above the last end.
inline const ShowScene& scene_at(float t)
{
    for (const ShowScene& scene : show_scenes) {
        if (t <= scene.window_end) {
            return scene;
        }
    }
    return show_scenes[scene_count - 1];
}

// The name of a display routine, for labels and messages; "?" if none.
inline const char* scene_name(void (*display)())
{
    for (const ShowScene& scene : show_scenes) {
        if (scene.display == display) {
            return scene.name;
        }
    }
    return "?";
}
