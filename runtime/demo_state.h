// The values every part of the show shares: the clock, the per-frame
// animation values, the texture table and the named light and material
// colours. All of it lives in static storage for the whole run.
#pragma once

#include <cstdint>

#include "platform/vardel.h"
#include "runtime/show_table.h"

struct Vec3 {
    float x, y, z;
};

// Red, green, blue, alpha; x, y, z, w where it serves as a light position.
struct Colour4 {
    float r, g, b, a;
};

// A texture id as the texture library returns it; all ones marks an image
// that failed to load.
using TextureId = std::uint32_t;
constexpr TextureId texture_failed = vardel::load_failed;

// ---- clock and animation values (frame_driver.cpp) ----
extern float start_ticks;      // tick count at the zero of the timeline
extern float scene_time;       // whole milliseconds since start_ticks
extern float tunnel_a_spin;
extern double tunnel_a_sweep;
extern float puzzle_phase;
extern float puzzle_step;
extern float tunnel_b_spin;
extern double tunnel_b_sweep;

// The GLUT idle callback: clear, reset, read the clock, pick the scene.
void frame_tick();
// Reads the tick counter once and makes that moment the zero of the timeline.
void start_clock();

// ---- render state and texture table (render_state.cpp) ----
extern TextureId texture_table[texture_slots];

extern const Colour4 light_ambient_dim;
extern const Colour4 light_ambient_black;
extern const Colour4 light_ambient_white;
extern const Colour4 light_diffuse_white;
extern const Colour4 light_specular_white;
extern const Colour4 light_position_origin;

// Always passed together, in this order: ambient, diffuse, specular, emission.
struct MaterialSet {
    Colour4 ambient, diffuse, specular, emission;
};
extern const MaterialSet glow_material;
extern const MaterialSet matte_material;
extern const MaterialSet amber_material;

// The four colours of a set on the given faces (GL_FRONT or
// GL_FRONT_AND_BACK), in the order ambient, diffuse, specular, emission.
void set_material(unsigned int faces, const MaterialSet& material);

// One-time GL state (projection, light 0, blending) and the nineteen images.
void init_render_state();

// ---- start-up shared by every host (show.cpp, window.cpp) ----
// Full screen, no cursor, and the right-button menu whose one entry is "Exit".
void dress_window();
// Render state and images, the three callbacks, then the zero of the clock.
void begin_show();

// ---- input (input.cpp) ----
constexpr int menu_exit = 1;   // the value of the menu's one entry, "Exit"
void on_key(unsigned char key, int x, int y);
void on_menu(int value);

// The four floats of a colour set as the GL light and material calls take them.
inline const float* components(const Colour4& c) { return &c.r; }
