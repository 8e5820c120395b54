#include "assets/progress.h"

#include "app/game_state.h"
#include "platform/gl.h"
#include "platform/text.h"
#include "platform/window.h"

void showProgress(const char* label, float x)
{
    // Nothing clears the screen between frames: each frame draws the label and
    // the whole line again, so whichever buffer is shown holds the current length.
    DrawText(label, 0, game.centerY - 17);
    const float y = static_cast<float>(game.centerY);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_LINES);
    glVertex2f(0.0f, y);
    glVertex2f(x, y);
    glEnd();
    Flip(0);
}
