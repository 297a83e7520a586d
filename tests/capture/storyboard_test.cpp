// The storyboard's layout and labels, and the shrinking of frames into it.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tools/capture/storyboard.h"

using namespace capture;

namespace {

// Builds a picture of the given size with every pixel in one colour, stored row by row as three
// bytes per pixel. For example, solid(2, 1, {1, 2, 3}) gives rgb {1, 2, 3, 1, 2, 3}.
Picture solid(int width, int height, std::array<std::uint8_t, 3> colour)
{
    Picture p;
    p.width = width;
    p.height = height;
    for (int i = 0; i < width * height; ++i) {
        p.rgb.insert(p.rgb.end(), colour.begin(), colour.end());
    }
    return p;
}

std::array<std::uint8_t, 3> at(const Picture& p, int x, int y)
{
    // The pixel sits at byte (y * width + x) * 3 of the row-major RGB data. There is no bounds
    // check, so x and y must lie inside the picture.
    const std::uint8_t* c = &p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3];
    return {c[0], c[1], c[2]};
}

// Pixels in a rectangle brighter than the sheet's dark background.
int ink(const Picture& p, int left, int top, int width, int height)
{
    int count = 0;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            // Only the red channel is tested. A pure green or blue pixel therefore counts as
            // background, so the label checks pass only if the text's red is above 100.
            count += at(p, x, y)[0] > 100 ? 1 : 0;
        }
    }
    return count;
}

TEST(Storyboard, ShrinksByAveragingThePixelsUnderEachTarget)
{
    Picture p;
    p.width = 4;
    p.height = 2;
    p.rgb = {0, 0, 0,  100, 10, 1,  200, 20, 2,  250, 30, 3,
             50, 0, 0, 150, 10, 1,  255, 0, 0,   255, 0, 0};
    // Each target pixel averages a 2 x 2 block, rounding halves up. The first red value is (0 +
    // 100 + 50 + 150) / 4 = 75. The first blue is (0 + 1 + 0 + 1) / 4 = 0.5, which becomes 1. The
    // second green is (20 + 30 + 0 + 0) / 4 = 12.5, which becomes 13; the second blue is 1.25,
    // which becomes 1.
    const Picture half = shrink_picture(p, 2, 1);
    EXPECT_EQ(half.rgb, (std::vector<std::uint8_t>{75, 5, 1, 240, 13, 1}));
    // 640 to 240 takes 8/3 source pixels a side: 3 or 2 alternately, all used.
    const Picture thumb = shrink_picture(solid(640, 480, {10, 200, 30}), 240, 180);
    EXPECT_EQ(thumb.rgb, solid(240, 180, {10, 200, 30}).rgb);
    // Thumbnails are 240 wide: 480 * 240 / 640 = 180 and 1080 * 240 / 1920 = 135. For 4000 x 1 the
    // exact height is 0.06, yet the result is 1, so the height never drops below 1.
    EXPECT_EQ(board_thumb_height(640, 480), 180);
    EXPECT_EQ(board_thumb_height(1920, 1080), 135);
    EXPECT_EQ(board_thumb_height(4000, 1), 1);
}

TEST(Storyboard, LaysCellsOutInReadingOrderWithTheirLabels)
{
    const std::array<std::uint8_t, 3> colours[] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {200, 200, 0}, {0, 200, 200}};
    std::vector<BoardCell> cells;
    for (const auto& c : colours) {
        cells.push_back({solid(240, 180, c), "0:06.000  intro"});
    }
    std::string warning;
    // Five cells in three columns fill two rows and leave one place empty. An empty warning means
    // the font was loaded.
    const Picture sheet = compose_storyboard(cells, 3, board_font, warning);
    EXPECT_EQ(warning, "");
    // Three columns of 240 with 8-pixel margins; two rows of picture, label
    // strip and margin.
    ASSERT_EQ(sheet.width, 8 + 3 * 248);
    ASSERT_EQ(sheet.height, 8 + 2 * (180 + 20 + 8));
    for (int i = 0; i < 5; ++i) {
        // Cell i sits in column i % 3 and row i / 3, with a pitch of 248 across and 208 down. For
        // example, cell 4 starts at left 256, top 216.
        const int left = 8 + (i % 3) * 248;
        const int top = 8 + (i / 3) * 208;
        EXPECT_EQ(at(sheet, left + 120, top + 90), colours[i]) << "cell " << i;
        // Both corners are checked as well as the centre, so a picture that is shifted or scaled
        // by one pixel fails.
        EXPECT_EQ(at(sheet, left, top), colours[i]) << "cell " << i;
        EXPECT_EQ(at(sheet, left + 239, top + 179), colours[i]) << "cell " << i;
        EXPECT_GT(ink(sheet, left, top + 180, 240, 20), 50) << "label of cell " << i;
    }
    // The sixth place stays empty.
    EXPECT_EQ(ink(sheet, 8 + 2 * 248, 8 + 208, 240, 200), 0);
}

TEST(Storyboard, LeavesTheLabelsOutWithoutTheFont)
{
    std::vector<BoardCell> cells = {{solid(240, 180, {0, 0, 0}), "0:06.000  intro"}};
    std::string warning;
    // Six columns are asked for but only one cell is given. The sheet is one column wide, and its
    // picture and empty label strip are both dark.
    const Picture sheet = compose_storyboard(cells, 6, "/nonexistent/font.ttf", warning);
    EXPECT_NE(warning.find("/nonexistent/font.ttf"), std::string::npos);
    ASSERT_EQ(sheet.width, 8 + 248);
    EXPECT_EQ(ink(sheet, 0, 0, sheet.width, sheet.height), 0);
}

}  // namespace
