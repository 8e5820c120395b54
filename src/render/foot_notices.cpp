#include "render/foot_notices.h"

#include <string>
#include <string_view>
#include <vector>

#include "game/game_state.h"
#include "platform/gl.h"
#include "render/text.h"

namespace {

constexpr int NOTICE_GLYPH_W = 8;
constexpr int NOTICE_ROW_H = 18;         // 16 rows of a glyph and some air
constexpr int NOTICE_SIDE_MARGIN = 16;   // between the text and the frame's sides
constexpr int NOTICE_BOTTOM_MARGIN = 8;  // below the last row
constexpr int NOTICE_HINT_ROOM = 24;     // what the pause hint takes at the foot
constexpr int NOTICE_ROWS_A_LINE = 3;

// The font has ASCII alone: each other character, whatever its bytes, is one '?'.
std::string inNoticeFont(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F)
            out += c;
        else if (byte < 0x80 || byte >= 0xC0)
            out += '?';  // a control byte or the first byte of a sequence
    }
    return out;
}

// The line cut into rows of at most width characters, at the last space that
// fits where there is one.
void wrapNoticeInto(std::string text, std::size_t width, std::vector<std::string>& rows)
{
    int made = 0;
    while (!text.empty()) {
        if (++made == NOTICE_ROWS_A_LINE && text.size() > width) text = text.substr(0, width - 3) + "...";
        if (text.size() <= width) {
            rows.push_back(text);
            return;
        }
        std::size_t cut = text.rfind(' ', width);
        if (cut == std::string::npos || cut == 0) cut = width;
        rows.push_back(text.substr(0, cut));
        text.erase(0, text[cut] == ' ' ? cut + 1 : cut);
    }
}

}  // namespace

void drawFootNotices(const char* const* lines, int count)
{
    if (count <= 0) return;
    const int columns = (game.screenWidth - 2 * NOTICE_SIDE_MARGIN) / NOTICE_GLYPH_W;
    if (columns < 8) return;
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i) wrapNoticeInto(inNoticeFont(lines[i]), static_cast<std::size_t>(columns), rows);
    const int height = static_cast<int>(rows.size()) * NOTICE_ROW_H;
    const int bottom = game.screenHeight - NOTICE_BOTTOM_MARGIN - (game.paused ? NOTICE_HINT_ROOM : 0);
    const int top = bottom - height;

    beginViewportPixels(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // A dark band the width of the frame, so the text reads over any picture.
    glColor4f(0.0f, 0.0f, 0.0f, 0.65f);
    glBegin(GL_QUADS);
    glVertex2f(0.0f, static_cast<float>(top - 4));
    glVertex2f(0.0f, static_cast<float>(bottom + 2));
    glVertex2f(static_cast<float>(game.screenWidth), static_cast<float>(bottom + 2));
    glVertex2f(static_cast<float>(game.screenWidth), static_cast<float>(top - 4));
    glEnd();
    glColor4f(1.0f, 0.85f, 0.4f, 1.0f);
    for (std::size_t row = 0; row < rows.size(); ++row)
        DrawText(rows[row].c_str(), NOTICE_SIDE_MARGIN, top + static_cast<int>(row) * NOTICE_ROW_H);
    endViewportPixels();
}
