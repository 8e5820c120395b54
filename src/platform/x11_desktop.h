// Inside the platform layer only: what SDL does not tell about the X desktop.
// Elsewhere (Wayland, other drivers) the answers fall back to SDL's view.
#pragma once

struct SDL_Window;

// Whether the window holds the keyboard focus right now. SDL reports a lost
// focus a fifth of a second late on X; the server is asked instead.
bool windowHasInputFocus(SDL_Window* window);

// Whether a window manager runs on the window's display. Without one nobody
// acts on a request for full screen, and the game must size the window itself.
bool windowManagerRunning(SDL_Window* window);
