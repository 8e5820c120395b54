// Polled keyboard and mouse state of the game window. Every query first handles
// the pending window events without waiting; nothing else in the game does.
#pragma once

// Key codes the game uses: the upper-case letters and digits stand for
// themselves ('A' = 65, 'P' = 80, '0' = 48).
enum : int { KEY_ESCAPE = 27 };

// Presses of the key since the last KeyHit of that key; auto-repeat never counts.
int KeyHit(int key);

// Whether the key is held now.
bool KeyDown(int key);

// True once after a request to close the window, then false again; true for
// good once SIGTERM, SIGINT or SIGHUP has come (see quit_signals.h).
bool TerminateRequested();

// y of the last pointer movement reported for the window, in the pixels of the
// game's frame (which the window may show scaled), y down; 0 before any. While a
// button is held the pointer is captured, so values outside the frame occur.
int MouseY();

// Whether button 1 (left), 2 (right) or 3 (middle) is held.
bool MouseButtonDown(int button);

// Puts the pointer at frame position (x, y), only while the window has the
// input focus: a pointer that another application's window owns is left alone.
void MoveMouse(int x, int y);

// True while the player cannot be playing: the window lacks the input focus,
// or cannot be seen (minimised, unmapped, mostly off the screen, too small).
bool WindowOutOfPlay();

// While the window is out of play, draws nothing and waits for the window
// system: returns as soon as the window is back in play, or anything happens
// to it that is worth a frame (shown, uncovered, moved, a close request, a
// quit signal). Returns at once while the window is in play.
void WaitWhileOutOfPlay();

// false hides the pointer over the window, true shows it.
void SetMouseVisible(bool visible);

// While on, MoveMouse and SetMouseVisible do nothing: a replay being watched
// leaves the pointer to the player, shown and where the hand puts it. Set
// before the window opens.
void LeavePointerToPlayer(bool on);

// Clears every held key, key hit and button; MouseY keeps its value. Called when
// the window loses or gains focus, and by OpenGraphics.
void ResetInputState();

// Handles all pending window events without waiting.
void PumpInputEvents();

// Forgets whether the window has the focus, so that the next question goes to
// the X server: the answer serves one frame, and presentation calls this as
// each frame is shown.
void forgetInputFocus();
