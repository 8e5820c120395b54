// The browser's page through SDL's view: the canvas is the window, the page
// places it, and there is nothing else to ask.
#include "platform/desktop.h"

#include <SDL.h>

bool windowHasInputFocus(SDL_Window* window)
{
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool windowManagerRunning(SDL_Window*)
{
    // The browser itself takes the canvas to full screen.
    return true;
}

bool desktopKnowsWindow(SDL_Window*)
{
    return false;
}

bool desktopClientArea(SDL_Window*, SDL_Rect*)
{
    return false;
}

bool desktopFrameExtents(SDL_Window*, int*, int*, int*, int*)
{
    return false;
}

void requestDesktopFrameExtents(SDL_Window*) {}

bool desktopWorkArea(SDL_Window*, SDL_Rect*)
{
    return false;
}

bool desktopScreenArea(SDL_Window*, SDL_Rect*)
{
    return false;
}

bool desktopWindowViewable(SDL_Window*)
{
    return false;
}

void desktopMoveWindow(SDL_Window*, int, int) {}

bool desktopParentFrame(SDL_Window*, int*, int*, int*, int*)
{
    return false;
}
