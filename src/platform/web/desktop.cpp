// The browser's page through SDL's view: the canvas is the window, the page
// places it, and there is nothing else to ask.
#include "platform/system.h"
#include "platform/web/page.h"

#include <SDL.h>

bool WindowHasInputFocus(SDL_Window* window)
{
    // A page that was left meanwhile (page_watch.cpp) counts as one that lost
    // the focus, once, whatever SDL says of it now.
    if (PageLeftPlay()) return false;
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
