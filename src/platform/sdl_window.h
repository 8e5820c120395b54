// Inside the platform layer only: the SDL window behind OpenGraphics.
#pragma once

struct SDL_Window;

// The open game window, or null before OpenGraphics.
SDL_Window* platformWindow();

// Adds " (muted)" to the window's title, now and for a window opened later.
void showMutedInTitle(bool muted);
