#include "render/progress.h"

#include "game/game_state.h"
#include "platform/gl.h"
#include "platform/presentation.h"
#include "render/text.h"
#include "platform/window.h"

void drawProgress(const char* label, float x)
{
    DrawText(label, 0, game.centerY - 17);
    const float y = static_cast<float>(game.centerY);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_LINES);
    glVertex2f(0.0f, y);
    glVertex2f(x, y);
    glEnd();
}

void showProgress(const char* label, float x)
{
    // The columns come far faster than the screen's refreshes: a frame the
    // screen would not show is not drawn at all.
    if (!UnpacedFrameDue()) return;
    // Each frame draws the label and the whole line from x = 0 again, so the
    // window, whose buffer keeps what was drawn, holds the display up to this
    // column however many frames went undrawn. A swap that leaves the back
    // buffer undefined (buffers taking turns) would show older frames'
    // remnants; on transparent black, which is all a kept buffer holds under
    // the display, every shown frame is the same either way.
    glClear(GL_COLOR_BUFFER_BIT);
    drawProgress(label, x);
    Flip(0);
}
