// Input injected through SDL's own event queue, so the game's queries see it
// exactly as they see the user's.
#pragma once

#include <SDL.h>

void pushKey(SDL_Keycode key, bool down, bool repeat = false);
// A press followed by its release.
void tapKey(SDL_Keycode key);
void pushMouseMotion(int x, int y);
void pushMouseButton(Uint8 button, bool down);
void pushWindowEvent(SDL_WindowEventID event);
void pushQuit();
