/*
 * Lays a half-transparent black band across the screen and writes the lines over it in white, then
 * restores the GL state it changed.
 */
#include "render/viewer_line.h"

#include <string>

#include "game/game_state.h"
#include "platform/gl.h"
#include "render/text.h"

namespace {
constexpr int VIEWER_FIRST_Y = 44;  // under the score, whose digits end at y = 36
constexpr int VIEWER_ROW_H = 18;
}  // namespace

void drawViewerLines(const char* const* lines, int count)
{
    if (count <= 0) return;
    beginViewportPixels(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Stays on for the text too, since DrawText sets no blending and needs it to hide the cells'
    // transparent texels.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    glBegin(GL_QUADS);
    const auto top = static_cast<float>(VIEWER_FIRST_Y - 2);
    // Two lines give a band from 42 to 80, while their glyphs end at 78.
    const auto bottom = static_cast<float>(VIEWER_FIRST_Y + count * VIEWER_ROW_H);
    glVertex2f(0.0f, top);
    glVertex2f(0.0f, bottom);
    glVertex2f(static_cast<float>(game.screenWidth), bottom);
    glVertex2f(static_cast<float>(game.screenWidth), top);
    glEnd();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < count; ++i) {
        const int length = static_cast<int>(std::char_traits<char>::length(lines[i]));
        // Half of the 8-pixel advance per character: 10 characters start 40 pixels left of centre.
        DrawText(lines[i], game.centerX - 4 * length, VIEWER_FIRST_Y + i * VIEWER_ROW_H);
    }
    endViewportPixels();
}
