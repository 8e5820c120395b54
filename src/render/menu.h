// The pause menu's picture: a dark panel over the paused frame with a title
// and rows in the game's font at twice its size, so that it reads the same in
// a window that shows the frame scaled down to 800 x 600; and under it, at the
// foot of the frame, the notes and the line saying how to work it. The menu's
// state and what its rows mean are the program's (app/pause_menu.h); this
// only draws what it is given and says which row lies under a point.
#pragma once

#include <string>
#include <vector>

struct MenuRow {
    std::string text;
    bool choosable = false;  // drawn bright and can be chosen; else a dimmer line of information
};

struct MenuView {
    std::string title;
    std::vector<MenuRow> rows;
    int selected = -1;               // the highlighted row, or -1
    std::vector<std::string> notes;  // small lines above the hint, oldest first
    std::string hint;                // the foot line
};

// Rows the panel has room for; a longer list is the program's to scroll.
inline constexpr int MENU_ROWS_SHOWN = 12;
// Characters a row has room for within the frame's width.
inline constexpr int MENU_ROW_CHARACTERS = 58;

// Draws the view over whatever the frame holds, in the state the frame's
// text is drawn in (program 0, blending on), and leaves that state as it was.
void drawMenu(const MenuView& view);

// The choosable row whose band contains frame point (x, y), or -1.
int menuRowAt(const MenuView& view, int x, int y);
