// The pause menu's picture: a dark panel over the frame with its title and
// rows in the game's font at twice its size, a highlight on the selected row,
// the foot lines, and the GL state left as the frame's text found it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "game/game_state.h"
#include "render/menu.h"
#include "support/gl_test.h"

namespace {

MenuView sampleView()
{
    MenuView view;
    view.title = "Paused";
    view.rows = {{"Resume", true}, {"a line", false}, {"Quit", true}};
    view.selected = 2;
    view.notes = {"a note"};
    view.hint = "the hint";
    return view;
}

// Scans a band of the frame for the brightest pixel by its red channel.
std::array<std::uint8_t, 4> brightestIn(int x0, int y0, int x1, int y1)
{
    std::array<std::uint8_t, 4> best{};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto pixel = readPixel(x, y);
            if (pixel[0] + pixel[1] > best[0] + best[1]) best = pixel;
        }
    return best;
}

}  // namespace

using MenuTest = GLTest;

TEST_F(MenuTest, DrawsThePanelTheRowsAndTheHighlightAndLeavesTheStateAsItWas)
{
    // The frame under it: mid grey, so that the panel's darkening shows.
    glActiveTexture(GL_TEXTURE0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(0, 768);
    glVertex2f(1024, 768);
    glVertex2f(1024, 0);
    glEnd();
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);

    const MenuView view = sampleView();
    drawMenu(view);
    expectNoGLError("drawMenu");

    // Each choosable row's band answers with its row; the line and outside do not.
    int resumeY = -1;
    int quitY = -1;
    for (int y = 0; y < 768; ++y) {
        const int row = menuRowAt(view, 512, y);
        if (row == 0 && resumeY < 0) resumeY = y;
        if (row == 2 && quitY < 0) quitY = y;
        EXPECT_NE(row, 1) << "an information line can be chosen at y " << y;
    }
    ASSERT_GE(resumeY, 0);
    ASSERT_GT(quitY, resumeY);
    EXPECT_EQ(quitY - resumeY, 80) << "rows are 40 pixels apart";
    EXPECT_EQ(menuRowAt(view, 5, resumeY + 10), -1) << "left of the panel";

    // The panel darkens the frame; the selected row is lit blue; the title's
    // glyphs are warm and bright; the rows' glyphs are drawn at twice the font.
    const auto panel = readPixel(300, resumeY - 30);
    EXPECT_LT(panel[0], 60);
    const auto outside = readPixel(10, resumeY);
    EXPECT_NEAR(outside[0], 127, 1);
    const auto highlight = readPixel(285, quitY + 30);
    EXPECT_GT(highlight[2], highlight[0]) << "the selected row's band is not blue";
    const auto title = brightestIn(460, resumeY - 70, 560, resumeY - 16);
    EXPECT_GT(title[0], 240);
    EXPECT_GT(title[1], 200);
    EXPECT_LT(title[2], 180);
    int lit = 0;
    for (int x = 0; x < 1024; ++x) lit += readPixel(x, quitY + 12)[0] > 200 ? 1 : 0;
    EXPECT_GE(lit, 8) << "no row text";
    // The hint at the foot, at the font's own size.
    EXPECT_GT(brightestIn(440, 744, 584, 760)[0], 240);

    EXPECT_EQ(glInteger(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(glInteger(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(glInteger(GL_TEXTURE_2D), 1);
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 1.0f);
    EXPECT_EQ(colour[3], 1.0f);
}
