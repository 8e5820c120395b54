// Inside the platform layer only: the SDL window behind OpenGraphics.
#pragma once

struct SDL_Window;

// The open game window, or null before OpenGraphics.
SDL_Window* platformWindow();
