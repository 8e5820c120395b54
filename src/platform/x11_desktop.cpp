/*
 * Both queries take the Xlib display and window id from SDL's own connection through one helper,
 * then ask the X server; when the helper returns false, each gives its fallback answer without any
 * X call.
 */
#include "platform/x11_desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace {

bool x11Window(SDL_Window* window, Display** display, Window* xwindow)
{
    SDL_SysWMinfo info;
    // SDL reads this version to learn the struct's layout, so it must be filled in before the call
    // below.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *xwindow = info.info.x11.window;
    return true;
}

}  // namespace

bool windowHasInputFocus(SDL_Window* window)
{
    Display* display = nullptr;
    Window xwindow = 0;
    if (!x11Window(window, &display, &xwindow))
        return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // With no focus or pointer-root focus, the server returns None or PointerRoot, which match no
    // real window, so the result is false.
    return focus == xwindow;
}

bool windowManagerRunning(SDL_Window* window)
{
    Display* display = nullptr;
    Window xwindow = 0;
    if (!x11Window(window, &display, &xwindow)) return true;
    // A window manager that follows the desktop conventions names its check
    // window on the root; without one the property is absent.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &items, &remaining, &data);
    // An absent property still yields Success, with type None and zero items, so status alone
    // proves nothing.
    const bool found = status == Success && type == XA_WINDOW && items == 1;
    if (data != nullptr) XFree(data);
    return found;
}
