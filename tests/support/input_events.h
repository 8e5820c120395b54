// Input injected through SDL's own event queue, so the game's queries see it
// exactly as they see the user's.
#pragma once

#include <SDL.h>

// From here on only injected input reaches the game: pointer, button, key and
// focus events from the display are dropped, and keys and buttons held so far
// are forgotten. Tests that replay a script need this: the X server echoes
// every MoveMouse back as pointer motion whenever it gets round to it, which
// would make a replay depend on timing.
void acceptOnlyInjectedInput();

void pushKey(SDL_Keycode key, bool down, bool repeat = false);
// A press followed by its release.
void tapKey(SDL_Keycode key);
void pushMouseMotion(int x, int y);
void pushMouseButton(Uint8 button, bool down);
void pushWindowEvent(SDL_WindowEventID event);
void pushQuit();
// A file dropped on the window, as a file manager drops one.
void pushDroppedFile(const char* path);
