// Input for tests that play the game for a while: SDL events pushed onto the
// real event queue and read back by the platform's queries exactly as the user's
// would be, marked so that the display's own input can be kept out.
#pragma once

#include <SDL.h>

// From here on only the scripted events below reach the game: pointer, button,
// key and focus events from the display are dropped. Tests share one display, so
// another test's window could otherwise move the pointer or take the focus (which
// forgets every key hit) in the middle of a script. Also forgets all keys and
// buttons held so far.
void useScriptedInputOnly();

void scriptMouseY(int y);
void scriptLeftButton(bool down);
// A press and a release of the key.
void scriptKeyTap(SDL_Keycode key);
