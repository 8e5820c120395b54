// The Wayland compositor behind SDL's window: a probe that finds out, before SDL
// connects, why a compositor cannot hold the game. SDL's Wayland driver takes
// for granted much that a compositor may lack, and crashes where it is absent.
#pragma once

#include <string>

struct SDL_Window;

// The compositor's socket for a display name: the name itself when it is a
// path, else the name inside XDG_RUNTIME_DIR; "" when XDG_RUNTIME_DIR is unset.
std::string WaylandSocketPath(const std::string& name);

// Connects to the compositor that the name (WAYLAND_DISPLAY's value, or
// "wayland-0") leads to, asks what it offers and disconnects. Returns "" when
// it offers everything the game's window needs, otherwise why not, in a few
// words ("no Wayland compositor is running there (no socket /run/...)", "the
// compositor offers no seat (wl_seat) for a keyboard and a pointer").
std::string ProbeWaylandDisplay(const std::string& name);

// The game window, so that a lost connection to its compositor can be noticed.
void WatchWaylandWindow(SDL_Window* window);

// Asks the compositor to say when it has shown the frame about to be presented
// and would take another; nothing off Wayland, or while an earlier ask is open.
void AskWaylandForNextFrame();

// Whether the compositor has said so since the last ask (true off Wayland, and
// when nothing was asked). Never waits. A swap made before it says may wait in
// the graphics driver until the compositor gives a buffer back, once a repaint.
bool WaylandTakesFrame();

// Ends the game with its line when the connection to the game window's
// compositor has failed (the compositor ended or dropped the game). SDL reports
// that as a request to quit, and the graphics driver, left to swap on a dead
// connection, may wait for it for ever.
void CheckWaylandConnection();
