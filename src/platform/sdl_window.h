// Inside the platform layer only: the SDL window behind OpenGraphics.
#pragma once

#include <string>

struct SDL_Window;

// The open game window, or null before OpenGraphics.
SDL_Window* platformWindow();

// Said after every line of a failure until the OpenGL context proves usable
// (the display's start sets it): how the game came to the display it failed on.
void setFailureNote(const std::string& note);
