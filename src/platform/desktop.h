// Inside the platform layer only: what SDL does not tell about the desktop the
// window is on. Each system's folder answers: x11/ asks the X server; where the
// window is no X window (Wayland) and on other systems, the answers fall back
// to SDL's view.
#pragma once

struct SDL_Window;
struct SDL_Rect;

// Whether the window holds the keyboard focus right now. SDL reports a lost
// focus a fifth of a second late on X; the server is asked instead.
bool windowHasInputFocus(SDL_Window* window);

// Whether a window manager runs on the window's display. Without one nobody
// acts on a request for full screen, and the game must size the window itself.
bool windowManagerRunning(SDL_Window* window);

// Where things are on the desktop, asked of the window system each time (SDL
// keeps its own copies, which go stale when the screen or the window manager
// changes). Each returns false where the window system cannot be asked
// directly (the window is no X window), and the caller goes by SDL's view.

// Whether the window system can be asked about the window directly (no round
// trip).
bool desktopKnowsWindow(SDL_Window* window);

// The window's client area on the screen, as the server has it now.
bool desktopClientArea(SDL_Window* window, SDL_Rect* area);

// The title bar and borders a window manager draws around the window
// (_NET_FRAME_EXTENTS); false until the manager has said.
bool desktopFrameExtents(SDL_Window* window, int* left, int* right, int* top, int* bottom);

// Asks the window manager to say what frame it will give the window before the
// window is mapped (_NET_REQUEST_FRAME_EXTENTS).
void requestDesktopFrameExtents(SDL_Window* window);

// The part of the screen that panels leave to windows (_NET_WORKAREA of the
// current desktop); false when no window manager publishes one.
bool desktopWorkArea(SDL_Window* window, SDL_Rect* area);

// The monitor that holds the centre of the window (else the first one), or the
// whole screen where the server does not tell monitors apart.
bool desktopScreenArea(SDL_Window* window, SDL_Rect* area);

// Whether the window is mapped and viewable: not minimised, not withdrawn.
bool desktopWindowViewable(SDL_Window* window);

// Asks for the window to be moved to (x, y): the window itself without a window
// manager, else (as managers read the request) the top-left of its frame.
void desktopMoveWindow(SDL_Window* window, int x, int y);

// The room a reparenting window manager's frame window takes around the
// window (its shadows too), for a manager that does not say what frame it
// draws; false when the window has no frame window.
bool desktopParentFrame(SDL_Window* window, int* left, int* right, int* top, int* bottom);
