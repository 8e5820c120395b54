// The browser's page through SDL's view: the canvas is the window, the page
// places it, and there is nothing else to ask.
#include "platform/system.h"

#include <SDL.h>

bool WindowHasInputFocus(SDL_Window* window)
{
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool WindowManagerRunning(SDL_Window*)
{
    // The browser itself takes the canvas to full screen.
    return true;
}

bool DesktopKnowsWindow(SDL_Window*)
{
    return false;
}

bool DesktopClientArea(SDL_Window*, SDL_Rect*)
{
    return false;
}

bool DesktopFrameExtents(SDL_Window*, int*, int*, int*, int*)
{
    return false;
}

void RequestDesktopFrameExtents(SDL_Window*) {}

bool DesktopWorkArea(SDL_Window*, SDL_Rect*)
{
    return false;
}

bool DesktopScreenArea(SDL_Window*, SDL_Rect*)
{
    return false;
}

bool DesktopWindowViewable(SDL_Window*)
{
    return false;
}

void DesktopMoveWindow(SDL_Window*, int, int) {}

bool DesktopParentFrame(SDL_Window*, int*, int*, int*, int*)
{
    return false;
}
