#include "render/score_text.h"

#include <cstdio>

#include "game/game_state.h"
#include "render/text.h"

void drawScoreText()
{
    char text[16];  // room for "(" and ")" around any int
    const int length = std::snprintf(text, sizeof text, "(%d)", game.level);
    // Roughly centred: 3 px per character, not the glyphs' full 8.
    DrawText(text, game.centerX - 3 * length, 8);
    std::snprintf(text, sizeof text, "%d", game.playerScore);
    DrawText(text, game.centerX - 20, 20);
    DrawText(":", game.centerX, 20);
    std::snprintf(text, sizeof text, "%d", game.cpuScore);
    DrawText(text, game.centerX + 20, 20);
}
