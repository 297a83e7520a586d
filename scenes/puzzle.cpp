// The sliding puzzle: eight picture tiles on a 3 x 3 board in front of a
// full-screen backdrop. The board turns about the line of sight and drifts
// nearer and farther with scene_time; the tiles slide with puzzle_phase,
// scrambled at 28 and in order at 0, one move per two units of phase.
//
// This scene sets no clear colour: the cube lattice's white stays, so the
// destination alpha is 1 and the backdrop's blend shows its own colour.
#include <GL/freeglut.h>

#include <cmath>

#include "geometry/geometry.h"
#include "platform/vardel.h"
#include "runtime/demo_state.h"
#include "scenes/scenes.h"

static const float backdrop_depth = -2.89f;
static const float light_offset = 2.0f;   // the light sits behind the viewer
static const float tile_shininess = 20.0f;

// The board turns 1/30 degree per millisecond and drifts between 16 and 26
// units away, once every 2 pi / 0.002 ms.
static const float turn_rate = 0.033333335f;
static const float drift_rate = 0.002f;
static const double drift_near = -16.0;
static const double drift_range = 10.0;
static const Vec3 board_axis = {0.0f, 0.0f, 1.0f};
static const Vec3 tile_normal = {0.0f, 0.0f, 1.0f};

static const int tile_count = 8;
// The picture of each tile by slot; 4 and 5 share one, and slot 10 is unused.
static const int tile_slots[tile_count] = {slot_tile_1, slot_tile_2, slot_tile_3, slot_tile_4,
                                             slot_tile_4, slot_tile_6, slot_tile_7, slot_tile_8};

// One coordinate of a tile over an interval of the phase: offset + slope * p
// with slope 0 (resting) or +-1 (sliding). Every result is exact in float.
struct PhaseCoord {
    float offset;
    float slope;
};

// Where a tile stands while the phase lies between low and high. A sliding
// row spans two units and is closed at both ends; the resting rows beside
// it are open there, except at 0 and 28, so at every phase in [0, 28] each
// tile is in exactly one row and outside it in none.
struct PhaseRow {
    int tile;   // 1 to 8
    float low;
    bool low_closed;
    float high;
    bool high_closed;
    PhaseCoord x, y;
};

static constexpr bool closed_end = true;   // the end belongs to the interval
static constexpr bool open_end = false;
static constexpr PhaseCoord at_minus_2 = {-2.0f, 0.0f};
static constexpr PhaseCoord at_0 = {0.0f, 0.0f};
static constexpr PhaseCoord at_2 = {2.0f, 0.0f};
static constexpr PhaseCoord rising(float offset) { return {offset, 1.0f}; }    // offset + p
static constexpr PhaseCoord falling(float offset) { return {offset, -1.0f}; }  // offset - p

// Scrambled at 28 (top: empty 3 5, middle: 4 7 1, bottom: 8 2 6); in order
// at 0 (1 2 3 / 4 5 6 / 7 8 empty).
static constexpr PhaseRow phase_rows[] = {
    {1, 0.0f, closed_end, 6.0f, open_end, at_minus_2, at_2},
    {1, 6.0f, closed_end, 8.0f, closed_end, rising(-8.0f), at_2},
    {1, 8.0f, open_end, 16.0f, open_end, at_0, at_2},
    {1, 16.0f, closed_end, 18.0f, closed_end, at_0, falling(18.0f)},
    {1, 18.0f, open_end, 22.0f, open_end, at_0, at_0},
    {1, 22.0f, closed_end, 24.0f, closed_end, rising(-22.0f), at_0},
    {1, 24.0f, open_end, 28.0f, closed_end, at_2, at_0},

    {2, 0.0f, closed_end, 4.0f, open_end, at_0, at_2},
    {2, 4.0f, closed_end, 6.0f, closed_end, at_0, falling(6.0f)},
    {2, 6.0f, open_end, 14.0f, open_end, at_0, at_0},
    {2, 14.0f, closed_end, 16.0f, closed_end, at_0, falling(14.0f)},
    {2, 16.0f, open_end, 28.0f, closed_end, at_0, at_minus_2},

    {3, 0.0f, closed_end, 18.0f, open_end, at_2, at_2},
    {3, 18.0f, closed_end, 20.0f, closed_end, falling(20.0f), at_2},
    {3, 20.0f, open_end, 28.0f, closed_end, at_0, at_2},

    {4, 0.0f, closed_end, 8.0f, open_end, at_minus_2, at_0},
    {4, 8.0f, closed_end, 10.0f, closed_end, at_minus_2, rising(-8.0f)},
    {4, 10.0f, open_end, 26.0f, open_end, at_minus_2, at_2},
    {4, 26.0f, closed_end, 28.0f, closed_end, at_minus_2, falling(28.0f)},

    {5, 0.0f, closed_end, 2.0f, open_end, at_0, at_0},
    {5, 2.0f, closed_end, 4.0f, closed_end, rising(-2.0f), at_0},
    {5, 4.0f, open_end, 20.0f, open_end, at_2, at_0},
    {5, 20.0f, closed_end, 22.0f, closed_end, at_2, rising(-20.0f)},
    {5, 22.0f, open_end, 28.0f, closed_end, at_2, at_2},

    {6, 0.0f, closed_end, 2.0f, closed_end, at_2, falling(0.0f)},
    {6, 2.0f, open_end, 28.0f, closed_end, at_2, at_minus_2},

    {7, 0.0f, closed_end, 10.0f, open_end, at_minus_2, at_minus_2},
    {7, 10.0f, closed_end, 12.0f, closed_end, at_minus_2, rising(-12.0f)},
    {7, 12.0f, open_end, 24.0f, open_end, at_minus_2, at_0},
    {7, 24.0f, closed_end, 26.0f, closed_end, rising(-26.0f), at_0},
    {7, 26.0f, open_end, 28.0f, closed_end, at_0, at_0},

    {8, 0.0f, closed_end, 12.0f, open_end, at_0, at_minus_2},
    {8, 12.0f, closed_end, 14.0f, closed_end, falling(12.0f), at_minus_2},
    {8, 14.0f, open_end, 28.0f, closed_end, at_minus_2, at_minus_2},
};

static bool row_holds(const PhaseRow& row, float p)
{
    const bool above_low = row.low_closed ? p >= row.low : p > row.low;
    const bool below_high = row.high_closed ? p <= row.high : p < row.high;
    return above_low && below_high;
}

static float coord_at(const PhaseCoord& c, float p)
{
    return c.offset + c.slope * p;
}

static void draw_backdrop()
{
    // Drawn first with the depth test off it writes no depth, so the tiles
    // cover it; the white clear makes the destination alpha 1.
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA);
    glEnable(GL_BLEND);
    draw_overlay(slot_pz, backdrop_depth);
}

static void set_puzzle_light_and_material()
{
    glLightfv(GL_LIGHT0, GL_AMBIENT, components(light_ambient_black));
    // No push: the translation stays until the tiles load the identity.
    glTranslatef(0.0f, 0.0f, light_offset);
    glLightfv(GL_LIGHT0, GL_POSITION, components(light_position_origin));
    set_material(GL_FRONT, matte_material);
    glMaterialf(GL_FRONT, GL_SHININESS, tile_shininess);
}

// The rows are grouped by tile in tile order and one tile's intervals never
// overlap, so each tile is drawn at most once, tile 1 first. A phase outside
// [0, 28] (the one call that dips below 0 at the lower turn) draws none.
static void draw_tiles(float board_angle, float board_depth, float p)
{
    Tile tile = {};
    tile.angle = board_angle;
    tile.axis = board_axis;
    tile.normal = tile_normal;
    tile.position.z = board_depth;
    for (const PhaseRow& row : phase_rows) {
        if (!row_holds(row, p)) {
            continue;
        }
        tile.position.x = coord_at(row.x, p);
        tile.position.y = coord_at(row.y, p);
        vardel::EnableTexture(texture_table[tile_slots[row.tile - 1]]);
        tile.draw_tile();
        vardel::DisableTexture();
    }
}

void scene_puzzle()
{
    const double t = scene_time;
    const float board_angle = static_cast<float>(t * turn_rate);
    const float board_depth =
        static_cast<float>(drift_near - (std::sin(t * drift_rate) + 1.0) * 0.5 * drift_range);

    draw_backdrop();
    set_puzzle_light_and_material();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glLoadIdentity();
    draw_tiles(board_angle, board_depth, puzzle_phase);
    glDisable(GL_BLEND);
    glutSwapBuffers();
}
