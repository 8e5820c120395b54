#include "render/pause_hint.h"

#include <string_view>

#include "game/game_state.h"
#include "render/text.h"

namespace {

constexpr std::string_view HINT =
    "P or Start resumes - move: mouse, Up/Down, W/S, stick, d-pad - boost: button, Space, A, RT";
constexpr int BOTTOM_MARGIN = 24;  // the 16 rows of the glyphs and some air below them

}  // namespace

void drawPauseHint()
{
    if (!game.paused) return;
    const int length = static_cast<int>(HINT.size());
    DrawText(HINT.data(), game.centerX - 4 * length, game.screenHeight - BOTTOM_MARGIN);
}
