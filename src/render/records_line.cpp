#include "render/records_line.h"

#include <string>

#include "game/game_state.h"
#include "render/text.h"

namespace {
constexpr int LINE_Y = 44;  // under the score, whose digits end at y = 36
}

void drawRecordsLine(const char* line)
{
    if (!game.paused || line[0] == '\0') return;
    const int length = static_cast<int>(std::char_traits<char>::length(line));
    DrawText(line, game.centerX - 4 * length, LINE_Y);
}
