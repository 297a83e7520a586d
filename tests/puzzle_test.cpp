// The sliding puzzle: the backdrop, the light and material, the turning and
// drifting board, and where each tile stands at every phase.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/headless/offscreen_host.h"
#include "runtime/demo_state.h"
#include "scenes/scenes.h"
#include "support/gl_test.h"

namespace {

// The tile pictures by tile; 4 and 5 share one. Distinct made-up ids, so the
// log says which picture each tile was given.
const int tile_slots[8] = {6, 7, 8, 9, 9, 11, 12, 13};
constexpr std::uint32_t backdrop_id = 514;
std::uint32_t id_of_slot(int slot) { return 500u + static_cast<std::uint32_t>(slot); }

struct PlacedTile {
    double texture;
    double x, y, z;
    double angle;
    std::vector<double> axis;
};

class PuzzleScene : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        for (int slot : tile_slots) {
            texture_table[slot] = id_of_slot(slot);
        }
        texture_table[14] = backdrop_id;
    }

    // The sweeps read only the calls: a tiny viewport keeps their thousands
    // of frames cheap (the fixture restores the viewport).
    static void draw_small() { glViewport(0, 0, 4, 4); }

    // One frame at the given phase and time, as frame_tick leaves it.
    std::vector<GlCall> frame(float phase, float time = 120000.0f)
    {
        glLoadIdentity();
        puzzle_phase = phase;
        scene_time = time;
        recorder::start();
        scene_puzzle();
        return recorder::stop();
    }

    // Every tile drawn, in drawing order: each is the texture enable, then
    // draw_tile's identity, rotation and translation.
    static std::vector<PlacedTile> tiles_in(const std::vector<GlCall>& log)
    {
        std::vector<PlacedTile> tiles;
        for (std::size_t i = 0; i + 3 < log.size(); ++i) {
            if (log[i].name != "EnableTexture" || log[i].args[0] == backdrop_id) {
                continue;
            }
            EXPECT_EQ(log[i + 1].name, "glLoadIdentity");
            EXPECT_EQ(log[i + 2].name, "glRotatef");
            EXPECT_EQ(log[i + 3].name, "glTranslatef");
            const auto& rotate = log[i + 2].args;
            const auto& move = log[i + 3].args;
            tiles.push_back({log[i].args[0], move[0], move[1], move[2], rotate[0],
                             {rotate[1], rotate[2], rotate[3]}});
        }
        return tiles;
    }

    // All eight, in tile order with their pictures, one board angle and
    // depth, no two squares overlapping (touching is fine).
    static void expect_whole_board(const std::vector<PlacedTile>& tiles, float p)
    {
        ASSERT_EQ(tiles.size(), 8u) << "at p = " << p;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(tiles[i].texture, id_of_slot(tile_slots[i])) << "tile " << i + 1 << " at p = " << p;
            EXPECT_EQ(tiles[i].z, tiles[0].z);
            EXPECT_EQ(tiles[i].angle, tiles[0].angle);
            for (std::size_t j = i + 1; j < tiles.size(); ++j) {
                const bool overlap =
                    std::fabs(tiles[i].x - tiles[j].x) < 2.0 && std::fabs(tiles[i].y - tiles[j].y) < 2.0;
                EXPECT_FALSE(overlap) << "tiles " << i + 1 << " and " << j + 1 << " at p = " << p;
            }
        }
    }
};

TEST_F(PuzzleScene, DrawsBackdropLightAndMaterialBeforeTheTiles)
{
    const long swaps = offscreen::swap_count();
    const auto log = frame(-1.0f);   // no tiles: only the frame around them
    const std::vector<std::string> expected = {
        "glDisable(GL_DEPTH_TEST)",
        "glBlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA)",   // destination alpha
        "glEnable(GL_BLEND)",
        "glPushMatrix()", "glLoadIdentity()", "glTranslatef(0, 0, -2.8900001)",
        "EnableTexture(514)", "glBegin(GL_QUADS)", "glNormal3f(0, 0, 1)",
        "glTexCoord2f(0, 1)", "glVertex3f(-1.60000002, -1.20000005, 0)",
        "glTexCoord2f(1, 1)", "glVertex3f(1.60000002, -1.20000005, 0)",
        "glTexCoord2f(1, 0)", "glVertex3f(1.60000002, 1.20000005, 0)",
        "glTexCoord2f(0, 0)", "glVertex3f(-1.60000002, 1.20000005, 0)",
        "glEnd()", "glPopMatrix()", "DisableTexture()",
        "glLightfv(GL_LIGHT0, GL_AMBIENT, 0, 0, 0, 1)",   // light 0 ambient black
        "glTranslatef(0, 0, 2)",
        "glLightfv(GL_LIGHT0, GL_POSITION, 0, 0, 0, 1)",   // position at that origin
        "glMaterialfv(GL_FRONT, GL_AMBIENT, 1, 1, 1, 1)",
        "glMaterialfv(GL_FRONT, GL_DIFFUSE, 1, 1, 1, 1)",
        "glMaterialfv(GL_FRONT, GL_SPECULAR, 0, 0, 0, 1)",
        "glMaterialfv(GL_FRONT, GL_EMISSION, 0, 0, 0, 1)",
        "glMaterialf(GL_FRONT, GL_SHININESS, 20)",
        "glDisable(GL_BLEND)",
        "glEnable(GL_DEPTH_TEST)",
        "glLoadIdentity()",
        "glDisable(GL_BLEND)",
    };
    std::vector<std::string> actual;
    for (const GlCall& c : log) {
        actual.push_back(recorder::describe(c));
    }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(offscreen::swap_count(), swaps + 1);
}

TEST_F(PuzzleScene, EachTileIsItsPictureAroundOneQuadAndNothingElse)
{
    // The frame with tiles is the frame without them, with eight tile
    // blocks between the identity and the closing glDisable(GL_BLEND).
    const auto around = frame(-1.0f);
    const auto log = frame(15.0f);
    const std::vector<std::string> block = {
        "EnableTexture", "glLoadIdentity", "glRotatef", "glTranslatef", "glBegin", "glNormal3f",
        "glTexCoord2f",  "glVertex3f",     "glTexCoord2f", "glVertex3f", "glTexCoord2f", "glVertex3f",
        "glTexCoord2f",  "glVertex3f",     "glEnd",     "DisableTexture",
    };
    ASSERT_EQ(log.size(), around.size() + 8 * block.size());
    const std::size_t tiles_start = around.size() - 1;
    for (std::size_t i = 0; i < tiles_start; ++i) {
        EXPECT_EQ(recorder::describe(log[i]), recorder::describe(around[i])) << "call " << i;
    }
    for (std::size_t i = 0; i < 8 * block.size(); ++i) {
        EXPECT_EQ(log[tiles_start + i].name, block[i % block.size()]) << "tile " << i / block.size() + 1;
    }
    EXPECT_EQ(recorder::describe(log.back()), "glDisable(GL_BLEND)");
}

TEST_F(PuzzleScene, DrawsNoTileOutsideThePhaseRange)
{
    // -0.0202 is where the phase dips at its lower turn.
    const float outside[] = {-0.0202f, std::nextafter(0.0f, -1.0f), -5.0f,
                             std::nextafter(28.0f, 29.0f), 28.03f, 100.0f};
    for (float p : outside) {
        const auto log = frame(p);
        EXPECT_EQ(recorder::count(log, "EnableTexture"), 1u) << p;   // the backdrop only
        EXPECT_EQ(recorder::count(log, "DisableTexture"), 1u) << p;
        EXPECT_EQ(recorder::count(log, "glBegin"), 1u) << p;
    }
}

TEST_F(PuzzleScene, EveryPhaseFromZeroTo28ShowsAWholeBoard)
{
    draw_small();
    std::vector<float> phases;
    for (int i = 0; i <= 2800; ++i) {
        phases.push_back(static_cast<float>(i / 100.0));
    }
    for (int i = 0; i <= 28; ++i) {
        phases.push_back(static_cast<float>(i));
        phases.push_back(std::nextafter(static_cast<float>(i), 0.0f));
        phases.push_back(std::nextafter(static_cast<float>(i), 28.0f));
    }
    for (float p : phases) {
        if (p < 0.0f || p > 28.0f) {
            continue;
        }
        expect_whole_board(tiles_in(frame(p)), p);
        if (HasFailure()) {
            return;
        }
    }
}

TEST_F(PuzzleScene, TilesSlideSmoothlyThroughAWholeOscillation)
{
    // The phases the oscillator really makes, from its start at 28 down to
    // its dip below 0 and back: each tile moves at most as far as the phase
    // did, so no tile jumps at the end of a row.
    draw_small();
    puzzle_phase = 28.0f;
    puzzle_step = 0.0f;
    start_ticks = 0.0f;
    offscreen::set_ticks(120000);
    std::vector<float> phases = {puzzle_phase};
    for (int i = 0; i < 1870; ++i) {
        frame_tick();
        phases.push_back(puzzle_phase);
    }

    std::vector<PlacedTile> previous;
    float previous_p = 0.0f;
    int boards = 0;
    for (float p : phases) {
        const auto tiles = tiles_in(frame(p));
        if (p < 0.0f) {
            EXPECT_TRUE(tiles.empty()) << p;
            previous.clear();
            continue;
        }
        expect_whole_board(tiles, p);
        if (HasFailure()) {
            return;
        }
        ++boards;
        if (!previous.empty()) {
            const double step = std::fabs(static_cast<double>(p) - previous_p);
            for (std::size_t i = 0; i < tiles.size(); ++i) {
                const double moved = std::fabs(tiles[i].x - previous[i].x) + std::fabs(tiles[i].y - previous[i].y);
                EXPECT_LE(moved, step + 1e-6) << "tile " << i + 1 << " from p = " << previous_p << " to " << p;
            }
        }
        previous = tiles;
        previous_p = p;
    }
    EXPECT_EQ(boards, static_cast<int>(phases.size()) - 1);   // one dip below 0
}

struct Layout {
    float p;
    float x[8], y[8];   // tiles 1 to 8
};

TEST_F(PuzzleScene, StandsTheTilesWhereTheMovesLeaveThem)
{
    const Layout layouts[] = {
        // In order: 1 2 3 / 4 5 6 / 7 8 empty.
        {0.0f, {-2, 0, 2, -2, 0, 2, -2, 0}, {2, 2, 2, 0, 0, 0, -2, -2}},
        // Tile 1 has just reached the middle of the top row.
        {8.0f, {0, 0, 2, -2, 2, 2, -2, 0}, {2, 0, 2, 0, 0, -2, -2, -2}},
        // Tile 2 halfway down the middle column.
        {15.0f, {0, 0, 2, -2, 2, 2, -2, -2}, {2, -1, 2, 2, 0, -2, 0, -2}},
        {16.0f, {0, 0, 2, -2, 2, 2, -2, -2}, {2, -2, 2, 2, 0, -2, 0, -2}},
        // Scrambled: empty 3 5 / 4 7 1 / 8 2 6.
        {28.0f, {2, 0, 0, -2, 2, 2, 0, -2}, {0, -2, 2, 0, 2, -2, 0, -2}},
    };
    for (const Layout& l : layouts) {
        const auto tiles = tiles_in(frame(l.p));
        ASSERT_EQ(tiles.size(), 8u) << l.p;
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(tiles[i].x, l.x[i]) << "tile " << i + 1 << " at p = " << l.p;
            EXPECT_EQ(tiles[i].y, l.y[i]) << "tile " << i + 1 << " at p = " << l.p;
        }
    }
}

TEST_F(PuzzleScene, TurnsAndDriftsTheBoardWithTheClock)
{
    // 1/30 degree per ms as a float product; the drift uses the float 0.002
    // (the double 0.002 would give -17.91968).
    const auto tiles = tiles_in(frame(15.0f, 115000.0f));
    ASSERT_EQ(tiles.size(), 8u);
    for (const PlacedTile& t : tiles) {
        EXPECT_EQ(t.angle, 3833.3335f);
        EXPECT_EQ(t.axis, (std::vector<double>{0, 0, 1}));
        EXPECT_EQ(t.z, -17.919635772705078);
    }
}

TEST_F(PuzzleScene, LeavesTheStateTunnelBFinds)
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    const auto log = frame(0.0f);
    EXPECT_EQ(recorder::count(log, "glClearColor"), 0u);   // the lattice's white stays
    EXPECT_TRUE(enabled(GL_DEPTH_TEST));
    EXPECT_FALSE(enabled(GL_BLEND));
    EXPECT_FALSE(enabled(GL_TEXTURE_2D));
    EXPECT_EQ(blend_function(), (std::array<GLint, 2>{GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA}));
    EXPECT_EQ(light0_position(), (std::array<float, 4>{0, 0, 2, 1}));
    EXPECT_EQ(light0(GL_AMBIENT), (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(material(GL_FRONT, GL_DIFFUSE), (std::array<float, 4>{1, 1, 1, 1}));
    float shininess = 0.0f;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_EQ(shininess, 20.0f);
    EXPECT_EQ(clear_colour(), (std::array<float, 4>{1, 1, 1, 1}));
    // The last tile's placement stays: tile 8 at (0, -2) on the board.
    const auto m = modelview_matrix();
    const auto tiles = tiles_in(log);
    const double a = tiles.back().angle * M_PI / 180.0;
    EXPECT_NEAR(m[12], 2.0 * std::sin(a), 1e-4);
    EXPECT_NEAR(m[13], -2.0 * std::cos(a), 1e-4);
    EXPECT_EQ(m[14], static_cast<float>(tiles.back().z));
}

TEST_F(PuzzleScene, TilesCoverTheBackdropAndTheEmptyPlaceShowsIt)
{
    // Solid pictures: a blue backdrop and red tiles, on the white clear.
    texture_table[14] = solid_texture(0, 0, 255, 255);
    const std::uint32_t red = solid_texture(255, 0, 0, 255);
    for (int slot : tile_slots) {
        texture_table[slot] = red;
    }
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // At 0 ms the board is unturned and 21 units away; at p = 0 the empty
    // place is the lower right one.
    frame(0.0f, 0.0f);
    const auto rgba = offscreen::read_pixels();
    const int cx = test_width / 2, cy = test_height / 2;
    const double px_per_unit = (test_height / 2.0) / (21.0 * std::tan(22.5 * M_PI / 180.0));
    const int place = static_cast<int>(2.0 * px_per_unit);

    const auto centre = pixel(rgba, cx, cy);
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(centre[2], 50);
    const auto upper_left = pixel(rgba, cx - place, cy - place);
    EXPECT_GT(upper_left[0], 200);
    const auto empty_place = pixel(rgba, cx + place, cy + place);
    EXPECT_LT(empty_place[0], 50);
    EXPECT_GT(empty_place[2], 150);
    const auto corner = pixel(rgba, 3, 3);
    EXPECT_LT(corner[0], 50);
    EXPECT_GT(corner[2], 150);
}

}  // namespace
