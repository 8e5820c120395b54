#include <gtest/gtest.h>

#include "assets/progress.h"
#include "support/gl_test.h"

namespace {

bool white(const std::array<std::uint8_t, 4>& rgba)
{
    return rgba[0] == 255 && rgba[1] == 255 && rgba[2] == 255;
}

bool black(const std::array<std::uint8_t, 4>& rgba)
{
    return rgba[0] == 0 && rgba[1] == 0 && rgba[2] == 0;
}

}  // namespace

using ProgressTest = GLTest;

// The frame just presented: the line runs along the centre row from x = 0 to the
// column reached, and the label stands in the 16 rows just above it. The
// software rasteriser presents by copying, so the back buffer still holds the
// frame after the swap.
TEST_F(ProgressTest, PresentsTheLineUpToTheColumnAndTheLabelAboveIt)
{
    showProgress("rendering background heightmap", 300.0f);
    int lineRow = -1;
    for (int y : {383, 384})
        if (white(readPixel(150, y))) lineRow = y;
    ASSERT_NE(lineRow, -1) << "no line on the centre row";
    for (int x = 0; x < 300; x += 7) EXPECT_TRUE(white(readPixel(x, lineRow))) << x;
    for (int x = 301; x < 1024; x += 29) EXPECT_TRUE(black(readPixel(x, lineRow))) << x;
    EXPECT_TRUE(black(readPixel(150, lineRow + 1)));

    int labelPixels = 0;
    for (int y = 367; y < 383; ++y)
        for (int x = 0; x < 30 * 8; ++x) labelPixels += white(readPixel(x, y)) ? 1 : 0;
    EXPECT_GT(labelPixels, 200);
    int strayPixels = 0;
    for (int y = 340; y < 367; ++y)
        for (int x = 0; x < 30 * 8; x += 3) strayPixels += black(readPixel(x, y)) ? 0 : 1;
    EXPECT_EQ(strayPixels, 0);
}

// The first frame of each display draws a line of length zero.
TEST_F(ProgressTest, FirstFrameDrawsNoLine)
{
    showProgress("rendering background heightmap", 0.0f);
    for (int x = 0; x < 40; ++x) {
        EXPECT_TRUE(black(readPixel(x, 383))) << x;
        EXPECT_TRUE(black(readPixel(x, 384))) << x;
    }
}
