/*
 * Lays out and draws a centred panel of text rows with a strip of small lines at the foot of the
 * frame, and maps a point back to a row. Drawing and hit testing both recompute the same layout
 * from the view and the screen size, so nothing is kept between calls. A point therefore matches
 * the picture only if both calls get the same view.
 */
#include "render/menu.h"

#include <algorithm>

#include "game/game_state.h"
#include "platform/gl.h"
#include "render/text.h"

namespace {

constexpr int SCALE = 2;
constexpr int CHAR_W = 8 * SCALE;
constexpr int CHAR_H = 16 * SCALE;
constexpr int ROW_H = CHAR_H + 8;
constexpr int PADDING = 24;
constexpr int TITLE_GAP = 16;   // between the title and the first row
constexpr int MIN_WIDTH = 480;  // the main menu's short rows still make a panel
constexpr int TOP_LIMIT = 44;   // below the score line, whose digits end at y = 36
constexpr int SMALL_ROW_H = 18;
constexpr int FOOT_MARGIN = 24;  // the hint's top, from the frame's foot, as the pause line had it

struct Layout {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int firstRowY = 0;
};

// Width in pixels at one fixed cell of charW per byte of the string.
int textWidth(const std::string& text, int charW)
{
    return static_cast<int>(text.size()) * charW;
}

Layout layOut(const MenuView& view)
{
    Layout layout;
    int widest = textWidth(view.title, CHAR_W);
    for (const MenuRow& row : view.rows) widest = std::max(widest, textWidth(row.text, CHAR_W));
    // The frame's limit wins over the text: at 1024 wide the panel stops at 1008, and a row of 58
    // characters needs 58 * 16 + 48 = 976.
    layout.width = std::min(std::max(widest + 2 * PADDING, MIN_WIDTH), game.screenWidth - 2 * 8);
    const int rows = static_cast<int>(view.rows.size());
    layout.height = PADDING + CHAR_H + TITLE_GAP + rows * ROW_H + PADDING;
    // Centred, clear of the score line above and of the notes and the hint below.
    const int footTop = game.screenHeight - FOOT_MARGIN - static_cast<int>(view.notes.size()) * SMALL_ROW_H - 8;
    layout.left = (game.screenWidth - layout.width) / 2;
    layout.top = std::max(TOP_LIMIT, (game.screenHeight - layout.height) / 2);
    // Slides a panel that would reach the foot lines upwards, but not past TOP_LIMIT, so one too
    // tall for the gap still overlaps them. At 768 high, 12 rows make 576 and centre at 96; four
    // notes put footTop at 664, so the top moves to 88.
    if (layout.top + layout.height > footTop) layout.top = std::max(TOP_LIMIT, footTop - layout.height);
    layout.firstRowY = layout.top + PADDING + CHAR_H + TITLE_GAP;
    return layout;
}

void fillRect(int x, int y, int width, int height)
{
    const float x0 = static_cast<float>(x);
    const float y0 = static_cast<float>(y);
    const float x1 = static_cast<float>(x + width);
    const float y1 = static_cast<float>(y + height);
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x0, y1);
    glVertex2f(x1, y1);
    glVertex2f(x1, y0);
    glEnd();
}

}  // namespace

void drawMenu(const MenuView& view)
{
    const Layout layout = layOut(view);
    // Saves the colour, blend function, texture enable and active unit changed below; the matching
    // pop at the end restores them, so an early return between the two would leak state.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE0);
    // Plain fills need texturing off, or the bound texture would tint them; it comes back on
    // before the text.
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Dark enough for the text, light enough that the game shows through.
    glColor4f(0.0f, 0.02f, 0.05f, 0.72f);
    fillRect(layout.left, layout.top, layout.width, layout.height);
    glColor4f(0.6f, 0.8f, 1.0f, 0.5f);
    fillRect(layout.left, layout.top, layout.width, 2);
    fillRect(layout.left, layout.top + layout.height - 2, layout.width, 2);
    if (view.selected >= 0 && view.selected < static_cast<int>(view.rows.size())) {
        glColor4f(0.35f, 0.6f, 1.0f, 0.35f);
        // The band starts 4 above the glyphs, centring their 32 pixels in its 40; menuRowAt uses
        // the same 4.
        fillRect(layout.left + 8, layout.firstRowY + view.selected * ROW_H - 4, layout.width - 16, ROW_H);
    }
    // The foot lines get a shade of their own: they lie over the play area's edge.
    const int noteCount = static_cast<int>(view.notes.size());
    const int hintY = game.screenHeight - FOOT_MARGIN;
    const int notesTop = hintY - noteCount * SMALL_ROW_H;
    glColor4f(0.0f, 0.0f, 0.0f, 0.55f);
    fillRect(0, notesTop - 4, game.screenWidth, game.screenHeight - notesTop + 4);
    glEnable(GL_TEXTURE_2D);

    glColor4f(1.0f, 0.9f, 0.55f, 1.0f);
    DrawTextScaled(view.title.c_str(), game.centerX - textWidth(view.title, CHAR_W) / 2, layout.top + PADDING, SCALE);
    const int rowLeft = layout.left + PADDING;
    for (int i = 0; i < static_cast<int>(view.rows.size()); ++i) {
        const MenuRow& row = view.rows[static_cast<std::size_t>(i)];
        if (i == view.selected)
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        else if (row.choosable)
            glColor4f(0.8f, 0.88f, 1.0f, 1.0f);
        else
            glColor4f(0.62f, 0.68f, 0.74f, 1.0f);
        DrawTextScaled(row.text.c_str(), rowLeft, layout.firstRowY + i * ROW_H, SCALE);
    }
    glColor4f(1.0f, 0.85f, 0.6f, 1.0f);
    for (int i = 0; i < noteCount; ++i) {
        const std::string& note = view.notes[static_cast<std::size_t>(i)];
        // A note too wide to centre starts at x = 4, so its beginning stays visible.
        DrawText(note.c_str(), std::max(4, game.centerX - textWidth(note, 8) / 2), notesTop + i * SMALL_ROW_H);
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawText(view.hint.c_str(), std::max(4, game.centerX - textWidth(view.hint, 8) / 2), hintY);
    glPopAttrib();
}

int menuRowAt(const MenuView& view, int x, int y)
{
    const Layout layout = layOut(view);
    if (x < layout.left || x >= layout.left + layout.width) return -1;
    const int offset = y - (layout.firstRowY - 4);
    // Must precede the division, which truncates towards zero: an offset of -1 would otherwise
    // give row 0.
    if (offset < 0) return -1;
    const int row = offset / ROW_H;
    if (row >= static_cast<int>(view.rows.size())) return -1;
    return view.rows[static_cast<std::size_t>(row)].choosable ? row : -1;
}
