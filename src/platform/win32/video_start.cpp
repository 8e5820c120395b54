// The Windows desktop: SDL's own video driver, nothing to choose between, and
// a failure shown in a message box as well, for the player who double-clicked
// the game and has no console.
#include <SDL.h>

#include "core/quoted.h"
#include "platform/system.h"
#include "platform/window.h"

void StartVideo()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return;
    const char* forced = SDL_getenv("SDL_VIDEODRIVER");
    if (forced != nullptr && forced[0] != '\0')
        FatalError("the video driver %s that SDL_VIDEODRIVER asks for does not start: %s",
                   printableQuoted(forced).c_str(), SDL_GetError());
    FatalError("cannot open a window on the desktop: %s", SDL_GetError());
}

void WatchDisplay(SDL_Window*) {}

void CheckDisplayConnection() {}

void ShowFatalMessage(const std::string& message)
{
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Varnocle", message.c_str(), nullptr);
}

// Windows hands back a swapped buffer at once: nothing to ask, nothing to wait for.
void AskDisplayForNextFrame() {}

bool DisplayTakesFrame()
{
    return true;
}

bool EscapePauses()
{
    // A desktop game quits on Escape.
    return false;
}

// The game moves the pointer to the paddle itself (MoveMouse).
void LockPointer(SDL_Window*, bool) {}
