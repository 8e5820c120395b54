// Inside the platform layer only: where the game window lies on the desktop.
// The whole window, a window manager's title bar and borders included, stays on
// the part of the screen that panels leave free; the window follows the screen
// when it changes size, and full screen comes back to where it was. What the
// window really is (its size, full screen or not, whether it can be seen) is
// asked of the window system, not remembered.
#pragma once

#include <SDL.h>

// Where a window for a frame of this size opens, before any window manager has
// said what frame it draws: centred at the frame's size when the display's
// usable area holds it, else the largest size of the same shape that fits,
// centred in the usable area.
SDL_Rect windowPlacementFor(int frameWidth, int frameHeight);

// Maps the new, still hidden window. Where a window manager runs, it first
// learns the frame the manager will draw and fits the window, frame included,
// to the usable area; it returns once the window is mapped and in its place.
void showGameWindow(SDL_Window* window, int frameWidth, int frameHeight);

// Forgets the window (it is going).
void forgetGameWindow();

// Looks at the desktop again now and then (at once after noteWindowEvent):
// fits the windowed game again when the screen, its usable area, the frame or
// the window manager changed, keeps the game's own full screen on the screen,
// and puts the window back where it was after full screen.
void followDesktop(SDL_Window* window);

// Something happened to the window (SDL's window and display events): the next
// followDesktop looks at once.
void noteWindowEvent();

// The window's client area in pixels as it really is.
SDL_Point windowPixels(SDL_Window* window);

// Whether the window is full screen, as it stands.
bool windowFullScreen();

// Full screen on, or back to the window.
void enterFullScreen(SDL_Window* window);
void leaveFullScreen(SDL_Window* window);

// Whether the player can see the window: mapped, not minimised, at least a
// tenth of it on the screen and not smaller than 160 x 120.
bool windowInView(SDL_Window* window);
