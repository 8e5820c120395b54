// A second client of the test's X server: the user and the other applications
// on the desktop. It moves and reads the pointer, moves the focus, opens a
// window of its own, reads what the screen shows and types keys.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The game window's X id.
unsigned long gameXWindow();

// Where a window lies on the screen, in screen pixels.
SDL_Rect windowOnScreen(unsigned long xwindow);

// Whether two rectangles are the same, and one as WxH+X+Y for a message.
bool sameRect(const SDL_Rect& a, const SDL_Rect& b);
std::string describe(const SDL_Rect& r);

// The screen's size.
SDL_Point screenSize();

// A plain window of another application, mapped and waited for.
unsigned long openOtherWindow(int x, int y, int width, int height);

// Gives a window the keyboard focus, as a window manager or a click does.
void focusWindow(unsigned long xwindow);

// Asks a window to close, as a window manager's close box does.
void requestClose(unsigned long xwindow);

// Moves the pointer to screen (x, y), as the user's hand does.
void putPointer(int x, int y);
SDL_Point pointerOnScreen();

// Types keys into the focused window (xdotool's names: "p", "F11", "alt+Return").
void typeKeys(const std::string& keys);

// What the screen shows in the rectangle: RGB, rows top to bottom.
std::vector<std::uint8_t> screenPixels(const SDL_Rect& area);

// The frame a window manager draws around the window (_NET_FRAME_EXTENTS):
// left, right, top, bottom; zeros without one.
std::array<int, 4> frameExtents(unsigned long xwindow);

// Another program moves or unmaps a window, or maps it again.
void moveWindowElsewhere(unsigned long xwindow, int x, int y);
void unmapWindow(unsigned long xwindow);
void mapWindow(unsigned long xwindow);

// Starts openbox on the display and waits until it manages windows; false
// when it cannot. stopWindowManager asks it to end, as another manager's
// --replace does (it gives the windows back as they were), and waits.
bool startWindowManager();
void stopWindowManager();

// Switches the screen to a mode of this size, adding the mode first.
void setScreenMode(int width, int height);

// Runs frames (with a short pause between them, for the X server to deliver
// events) until done() holds or the frames run out; says whether it held.
bool runFramesUntil(const std::function<bool()>& done, int frames = 200);
