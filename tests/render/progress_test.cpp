#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "render/progress.h"
#include "platform/presentation.h"
#include "support/desktop_probe.h"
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

// Until a refresh has passed since the last frame shown, so that the next
// progress frame is drawn and shown.
void waitForRefresh()
{
    while (!UnpacedFrameDue()) SDL_Delay(1);
}

// Start-up's two displays: the label, and the first column of each.
struct ProgressDisplay {
    const char* label;
    float firstColumn;
};
const ProgressDisplay displays[] = {{"rendering background heightmap", 0.0f}, {"rendering background normals", 1.0f}};

}  // namespace

using ProgressTest = GLTest;

// The frame just presented: the line runs along the centre row from x = 0 to the
// column reached, and the label stands in the 16 rows just above it. The
// software rasteriser presents by copying, so the back buffer still holds the
// frame after the swap.
TEST_F(ProgressTest, PresentsTheLineUpToTheColumnAndTheLabelAboveIt)
{
    waitForRefresh();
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
    waitForRefresh();
    showProgress("rendering background heightmap", 0.0f);
    for (int x = 0; x < 40; ++x) {
        EXPECT_TRUE(black(readPixel(x, 383))) << x;
        EXPECT_TRUE(black(readPixel(x, 384))) << x;
    }
}

// The columns come far faster than the screen's refreshes, and start-up draws
// only the frames the screen will show. Each frame it shows is, pixel for
// pixel, what the window would show had every column been drawn, as a target
// of the test's own is drawn here alongside, over both displays with start-up's
// clear between them. A column that takes more than a refresh (waited for
// here) is always shown.
TEST_F(ProgressTest, EveryFrameShownIsWhatDrawingEveryColumnWouldShow)
{
    constexpr int W = 1024, H = 768;
    GLuint texture = 0, everyColumn = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffersEXT(1, &everyColumn);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, everyColumn);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    const SDL_Rect window = windowOnScreen(gameXWindow());

    int shown = 0, skipped = 0, compared = 0;
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(W) * H * 4);
    for (const ProgressDisplay& display : displays) {
        if (display.firstColumn != displays[0].firstColumn) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, everyColumn);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        }
        for (float x = display.firstColumn; x < static_cast<float>(W); x += 1.0f) {
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, everyColumn);
            drawProgress(display.label, x);
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

            const bool slowColumn = static_cast<int>(x) % 128 == 127;
            if (slowColumn) waitForRefresh();
            const bool due = UnpacedFrameDue();
            showProgress(display.label, x);
            if (!due) {
                ++skipped;
                continue;
            }
            ++shown;
            if (!slowColumn) continue;
            ++compared;
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, everyColumn);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, expected.data());
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
            const std::vector<std::uint8_t> onScreen = screenPixels(window);
            int differing = 0;
            for (int row = 0; row < H; ++row)
                for (int column = 0; column < W; ++column) {
                    // GL counts rows from the bottom, the screen from the top.
                    const std::uint8_t* want = &expected[(static_cast<std::size_t>(H - 1 - row) * W + column) * 4];
                    const std::uint8_t* got = &onScreen[(static_cast<std::size_t>(row) * W + column) * 3];
                    if (want[0] != got[0] || want[1] != got[1] || want[2] != got[2]) ++differing;
                }
            EXPECT_EQ(differing, 0) << display.label << ", column " << x;
        }
    }
    EXPECT_EQ(compared, 16);
    // More columns went undrawn than were shown.
    EXPECT_GT(skipped, shown);
    glDeleteFramebuffersEXT(1, &everyColumn);
    glDeleteTextures(1, &texture);
}
