// Polled keyboard, mouse and game-controller state of the game window. Every
// query first handles the pending window events without waiting; nothing else
// in the game does.
//
// The keys and a controller play through the mouse's own calls: Up/Down, W/S,
// the d-pad and the left stick steer the pointer whose y MouseY reports (a
// speed per frame, with a ramp counted in frames), Space, A and the right
// trigger hold button 1, Start is a press of P and Back one of M. Whichever
// moved last steers: touching the mouse takes the paddle back at once. The
// game reads nothing else of these devices.
#pragma once

#include <string>

// Key codes the game uses: the upper-case letters and digits stand for
// themselves ('A' = 65, 'P' = 80, '0' = 48); Page Up 33, Page Down 34, End 35,
// Home 36, the arrows 37 to 40 (left, up, right, down).
enum : int { KEY_ESCAPE = 27 };

// Presses of the key since the last KeyHit of that key; auto-repeat never
// counts. A controller's Start counts as P, its Back as M.
int KeyHit(int key);

// Counts as one press of the key, as if the player had made it: the pause
// menu's Resume is a press of P and its Quit one of Escape, so that what they
// do reaches the game the way those keys do.
void PressKey(int key);

// The pause menu's own presses since the last MenuPressHit of that kind, like
// KeyHit: the arrow keys and a controller's d-pad move, Enter (not Alt+Enter)
// and a controller's A choose, Backspace and a controller's B go back. The
// arrows still steer and A still boosts for the game; what keeps those from
// the game while the menu shows is the menu's business.
enum MenuPress : int { MENU_UP, MENU_DOWN, MENU_LEFT, MENU_RIGHT, MENU_CHOOSE, MENU_BACK, MENU_PRESSES };
int MenuPressHit(int press);

// Presses of the left mouse button since the last call, and where the pointer
// is now, in the pixels of the game's frame. Unlike MouseY, never steps the
// pointer that keys and a controller steer.
int MouseClicks();
void PointerInFrame(int& x, int& y);

// Whether the key is held now.
bool KeyDown(int key);

// Whether Escape quits the game, so that the menu offers Quit and the lines
// that name the keys say so: everywhere but a browser's page, which a game
// cannot close, where Escape pauses as P does.
bool EscapeQuits();

// True once after a request to close the window, then false again; true for
// good once SIGTERM, SIGINT or SIGHUP has come (see quit_signals.h).
bool TerminateRequested();

// Whether the game has been asked to end: a close request waits among the
// window's events, or a quit signal has come. Takes no event from the queue,
// so the keys and the pointer's moves meanwhile still reach the next queries in
// their order; for start-up, which reads no input.
bool QuitRequestPending();

// y of the last pointer movement reported for the window, in the pixels of the
// game's frame (which the window may show scaled), y down; 0 before any. While a
// button is held the pointer is captured, so values outside the frame occur.
// While keys or a controller steer, the first call of each frame moves the
// pointer's y by that frame's steering, kept within the frame's rows; the
// frame's later calls report the same.
int MouseY();

// Whether button 1 (left), 2 (right) or 3 (middle) is held. Space, a
// controller's A and its right trigger hold button 1 too.
bool MouseButtonDown(int button);

// Puts the pointer at frame position (x, y), only while the window has the
// input focus: a pointer that another application's window owns is left alone.
void MoveMouse(int x, int y);

// True while the player cannot be playing: the window lacks the input focus,
// or cannot be seen (minimised, unmapped, mostly off the screen, too small);
// and in the frame that hears of it and the next, when the controller that
// steered has been unplugged or a file has been dropped on the window (the
// player has turned to it: the game pauses, as the rules do for these).
bool WindowOutOfPlay();

// While the window is out of play, draws nothing and waits for the window
// system: returns as soon as the window is back in play, or anything happens
// to it that is worth a frame (shown, uncovered, moved, a close request, a
// quit signal). Returns at once while the window is in play.
void WaitWhileOutOfPlay();

// false hides the pointer over the window (and, where the game cannot move
// it, locks it there: LockPointer in system.h), true shows it.
void SetMouseVisible(bool visible);

// While on, MoveMouse and SetMouseVisible do nothing: a replay being watched
// leaves the pointer to the player, shown and where the hand puts it. Set
// before the window opens.
void LeavePointerToPlayer(bool on);

// Clears every held key, key hit and button, and gives the paddle back to the
// mouse; MouseY keeps its value. Called when the window loses or gains focus,
// and by OpenGraphics.
void ResetInputState();

// Handles all pending window events without waiting.
void PumpInputEvents();

// Whether a controller may rumble at all (the settings' rumble = off says no).
void SetControllerRumble(bool on);

// A pulse of the controller that steers the paddle, its two motors at the
// given strengths (0 to 100) for the given time, where it can rumble. Nothing
// while the mouse or the keys steer.
void RumbleController(int lowPercent, int highPercent, int milliseconds);

// A file dropped on the window (from a file manager, say) since the last take:
// its path, as the system gave it. Only the newest drop is kept. The game
// pauses in the frame that hears of it (WindowOutOfPlay); what is done with
// the file is the program's.
bool TakeDroppedFile(std::string& path);
