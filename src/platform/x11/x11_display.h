// The X display behind SDL's window: a probe that finds out why a display cannot
// be opened, and handlers that turn the X server's errors into the game's one
// line instead of Xlib's dump.
#pragma once

#include <string>

struct SDL_Window;

// Connects to the display that DISPLAY names and keeps the connection until
// CloseX11Probe. Returns "" when a server accepted it, otherwise why not, in a
// few words ("no X server is running there", the server's own reason for
// refusing).
std::string OpenX11Probe();

// Drops the probe's connection; call once SDL has connected.
void CloseX11Probe();

// Makes X protocol errors and a lost connection end the game with its own line.
// Called before SDL opens the display, so SDL's handler, which passes errors on
// to the one it found, passes them to these.
void InstallX11ErrorHandlers();

// The game window, so that an error about it can say the window has gone.
void WatchX11Window(SDL_Window* window);
