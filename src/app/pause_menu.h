// The menu a paused game shows: everything a player has, from inside the game.
// Resume, the records and the last runs, the kept replays (one chosen is
// watched, and the run goes on afterwards exactly where it was), the sound,
// a controller's rumble, full screen, the controls, and Quit. Worked by the
// mouse (the pointer is free while paused), by the arrows, Enter and Backspace,
// and by a controller's d-pad, A and B.
//
// The menu is no part of the game: it reads its input from the platform
// directly, never through the tape, and changes nothing of the game's state.
// What it asks of the game goes the way the player's keys go: Resume is a
// press of P and Quit one of Escape, which the game's next frame reads as
// ever. The rules' keys keep their meaning (Escape quits, P resumes, A moves up
// a level, M mutes) while it shows.
#pragma once

#include <string>

// Whether the menu stands in for the plain pause screen: the game turns it
// on; the tests that play frames of their own leave it off, or turn it on.
void usePauseMenu(bool on);

// Between two frames: while the game is paused, the menu's input and what it
// chooses (watching a replay among it); otherwise the menu's presses made
// during play are dropped, and the menu opens afresh at Resume next time.
void updatePauseMenu();

// A replay file to watch as the menu's Replays screen does (a file dropped on
// the window, say): the game is paused first, as P pauses it, if it is not,
// and the file is played from the menu between the next paused frames; the
// run is back where it was afterwards, and a file that cannot be played is
// one line in the menu and on stderr.
void watchFromPauseMenu(const std::string& path);

// In a paused frame, in place of the pause line and the records line: the
// menu's picture. False (and nothing drawn) while the menu is not in use.
bool drawPauseMenu();

// For the game's reads of the boost button: true while the menu keeps button
// 1 from the game. It does while the game is paused, and after that until the
// button (the mouse's, Space, a controller's A) is first seen released, so
// that a click or an A on Resume never boosts the first return.
bool pauseMenuKeepsButton(int button, bool down);

// The menu's screens, for the tests: which shows, and the text of its rows.
enum class MenuScreen { Main, Records, Replays, Sound, Controls };
MenuScreen pauseMenuScreen();
int pauseMenuSelected();
std::string pauseMenuRowText(int row);
int pauseMenuRowCount();
// The row under frame point (x, y) that a click would choose, or -1.
int pauseMenuRowUnder(int x, int y);
// The last line the menu said (a replay's outcome, a file it could not play).
std::string pauseMenuMessage();
