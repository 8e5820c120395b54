// How the game's fixed-size frame reaches a window of whatever size the screen
// allows. The game always draws its whole frame at the size it asked
// OpenGraphics for; where the window shows it at that size it is drawn straight
// into the window, otherwise into an off-screen framebuffer that Flip scales
// onto the window.
#pragma once

#include "platform/gl.h"

// The framebuffer the frame is drawn to: 0, the window's own, while the window
// shows the frame at its own size; else the off-screen one. Needs the GL
// extensions loaded.
GLuint FrameFramebuffer();

// Binds FrameFramebuffer and sets the viewport to the whole frame. Start-up
// calls it once the GL extensions are loaded; Flip keeps it so afterwards.
void BindFrameFramebuffer();

// While on, the frame is drawn off-screen even where the window could show it
// as it is, and scaled (if only at its own size) onto the window: it stays
// there, and a Flip after nothing new was drawn shows it again (a replay its
// viewer paused).
void KeepFrameOffScreen(bool on);

// Whether the window is in full screen (F11 or Alt+Enter toggle it).
bool FullScreen();

// Enters or leaves full screen, as F11 does; nothing when already so. For
// starting the way the player left the game.
void SetFullScreen(bool on);

// Whether a frame presented without vertical synchronisation (Flip(0)) would
// reach the window now: such frames are shown at most once a refresh of the
// display, and one that comes sooner is not shown, though what it drew stays
// for the next. Start-up's progress draws only the frames that will be shown.
bool UnpacedFrameDue();
