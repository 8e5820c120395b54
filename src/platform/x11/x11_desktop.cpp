/*
 * Asks the X server directly where the game window, its frame, the monitor and the usable area
 * are, and sends the window manager move and frame requests. Every public function first resolves
 * the SDL window to an X display and window through x11Window; when that fails it returns a
 * fallback, mostly false, and window_placement.cpp then uses SDL's own calls. Facts a window
 * manager publishes are read as window properties, with one reader for the numeric ones. Queries
 * about windows the manager owns run under a temporary error handler that reports through the
 * shared flag xErrorSeen, so they must not be nested.
 */
#include "platform/system.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

namespace {

bool checkWindowAlive(Display* display, Window check);

// Fills both outputs only when it returns true; a null window, or one SDL runs on another window
// system such as Wayland, gives false.
bool x11Window(SDL_Window* window, Display** display, Window* xwindow)
{
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads the version from the struct and fails if it has not been filled in
    // first.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *xwindow = info.info.x11.window;
    return true;
}

}  // namespace

// Compares the server's current focus window with the game's own, so focus on any other window, or
// on none, counts as false. Off X11 it relies on SDL's flag, and a null window has no focus.
bool WindowHasInputFocus(SDL_Window* window)
{
    Display* display = nullptr;
    Window xwindow = 0;
    if (!x11Window(window, &display, &xwindow))
        return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == xwindow;
}

bool WindowManagerRunning(SDL_Window* window)
{
    Display* display = nullptr;
    Window xwindow = 0;
    // Off X11 a manager is assumed, which keeps followDesktop from using the game's own full
    // screen there.
    if (!x11Window(window, &display, &xwindow)) return true;
    // A window manager that follows the desktop conventions names its check
    // window on the root; without one the property is absent.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    // Looked up with only-if-exists: when no client has ever created the atom, no window can carry
    // the property.
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &items, &remaining, &data);
    bool found = status == Success && type == XA_WINDOW && items == 1;
    // A manager that has gone leaves the property behind, naming a window that
    // no longer exists.
    if (found) found = checkWindowAlive(display, *reinterpret_cast<const Window*>(data));
    if (data != nullptr) XFree(data);
    return found;
}

namespace {

// Up to count 32-bit items of a property, or 0 items when it is absent or of
// another type.
int readCardinals(Display* display, Window window, const char* name, long* items, int count)
{
    // The name is looked up afresh on each call, so a property whose atom appears later, after a
    // manager starts, is still found.
    const Atom property = XInternAtom(display, name, True);
    if (property == None) return 0;
    Atom type = None;
    int format = 0;
    unsigned long got = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, count, False, XA_CARDINAL, &type, &format, &got,
                                          &remaining, &data);
    int read = 0;
    if (status == Success && type == XA_CARDINAL && format == 32 && data != nullptr) {
        // Xlib hands 32-bit items over as longs.
        const auto* values = reinterpret_cast<const long*>(data);
        // Bounded by both the caller's array and what arrived; callers compare the returned count
        // with the one they need, since a short property leaves the rest of items untouched.
        for (; read < count && read < static_cast<int>(got); ++read) items[read] = values[read];
    }
    if (data != nullptr) XFree(data);
    return read;
}

}  // namespace

namespace {

bool xErrorSeen = false;

int noteXError(Display*, XErrorEvent*)
{
    xErrorSeen = true;
    return 0;
}

// Whether the manager's check window still exists and names itself. The
// game's X error handler ends the game on any error, so a window that has gone
// is asked about under a handler that only takes note.
bool checkWindowAlive(Display* display, Window check)
{
    // Errors of requests sent earlier are delivered here, to the handler that was in force for
    // them, before the flag is cleared.
    XSync(display, False);
    xErrorSeen = false;
    const XErrorHandler previous = XSetErrorHandler(noteXError);
    const Atom property = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(display, check, property, 0, 1, False, XA_WINDOW, &type, &format, &items, &remaining, &data);
    // Waits until the server has answered everything, so that a late error still reaches
    // noteXError and not the restored handler.
    XSync(display, False);
    XSetErrorHandler(previous);
    const bool alive = !xErrorSeen && status == Success && type == XA_WINDOW && items == 1 &&
                       *reinterpret_cast<const Window*>(data) == check;
    if (data != nullptr) XFree(data);
    return alive;
}

}  // namespace

// Tells placement code whether the functions here can measure and move the window, or SDL has to
// be used instead.
bool DesktopKnowsWindow(SDL_Window* window)
{
    Display* display = nullptr;
    Window xwindow = 0;
    return x11Window(window, &display, &xwindow);
}

bool DesktopClientArea(SDL_Window* window, SDL_Rect* area)
{
    Display* display = nullptr;
    Window xwindow = 0;
    if (!x11Window(window, &display, &xwindow)) return false;
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (!XGetGeometry(display, xwindow, &root, &x, &y, &width, &height, &border, &depth)) return false;
    Window child = 0;
    // XGetGeometry gives a position relative to the parent, which may be the manager's frame;
    // translating the window's origin to the root yields screen coordinates.
    if (!XTranslateCoordinates(display, xwindow, root, 0, 0, &x, &y, &child)) return false;
    *area = SDL_Rect{x, y, static_cast<int>(width), static_cast<int>(height)};
    return true;
}

bool DesktopFrameExtents(SDL_Window* window, int* left, int* right, int* top, int* bottom)
{
    Display* display = nullptr;
    Window xwindow = 0;
    if (!x11Window(window, &display, &xwindow)) return false;
    long extents[4] = {};
    if (readCardinals(display, xwindow, "_NET_FRAME_EXTENTS", extents, 4) != 4) return false;
    *left = static_cast<int>(extents[0]);
    *right = static_cast<int>(extents[1]);
    *top = static_cast<int>(extents[2]);
    *bottom = static_cast<int>(extents[3]);
    return true;
}

// Asks the manager to publish the frame of a window not yet mapped. The answer comes later as
// _NET_FRAME_EXTENTS, which is why showGameWindow polls for it.
void RequestDesktopFrameExtents(SDL_Window* window)
{
    Display* display = nullptr;
    Window xwindow = 0;
    if (!x11Window(window, &display, &xwindow)) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xwindow;
    event.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    event.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // No reply is awaited, so without the flush the message could stay in Xlib's buffer.
    XFlush(display);
}

bool DesktopWorkArea(SDL_Window* window, SDL_Rect* area)
{
    Display* display = nullptr;
    Window xwindow = 0;
    if (!x11Window(window, &display, &xwindow)) return false;
    const Window root = DefaultRootWindow(display);
    long desktop = 0;
    // The limit of 63 keeps the index inside areas, which holds 64 desktops of four values; an
    // absent or out-of-range number means desktop 0.
    if (readCardinals(display, root, "_NET_CURRENT_DESKTOP", &desktop, 1) != 1 || desktop < 0 || desktop > 63)
        desktop = 0;
    long areas[4 * 64] = {};
    // Reads up to and including the current desktop's entry: for desktop 2, 12 values, of which
    // indices 8 to 11 are its x, y, width and height.
    const int count = 4 * (static_cast<int>(desktop) + 1);
    if (readCardinals(display, root, "_NET_WORKAREA", areas, count) != count) return false;
    const long* mine = &areas[4 * desktop];
    if (mine[2] <= 0 || mine[3] <= 0) return false;
    *area = SDL_Rect{static_cast<int>(mine[0]), static_cast<int>(mine[1]), static_cast<int>(mine[2]),
                     static_cast<int>(mine[3])};
    return true;
}

// Starts from the whole root window and narrows it to one monitor when RandR can list them, so a
// failure there still returns a usable area.
bool DesktopScreenArea(SDL_Window* window, SDL_Rect* area)
{
    Display* display = nullptr;
    Window xwindow = 0;
    if (!x11Window(window, &display, &xwindow)) return false;
    const Window root = DefaultRootWindow(display);
    Window rootReturn = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    // The root's own size follows every mode change, where Xlib's screen record does not.
    if (!XGetGeometry(display, root, &rootReturn, &x, &y, &width, &height, &border, &depth)) return false;
    *area = SDL_Rect{0, 0, static_cast<int>(width), static_cast<int>(height)};
    int eventBase = 0;
    int errorBase = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase)) return true;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
    if (monitors == nullptr) return true;
    SDL_Rect client{};
    const bool placed = DesktopClientArea(window, &client);
    const SDL_Point centre{client.x + client.w / 2, client.y + client.h / 2};
    for (int i = 0; i < count; ++i) {
        const SDL_Rect monitor{monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
        if (monitor.w <= 0 || monitor.h <= 0) continue;
        // The first monitor stands in until one holds the window's centre. With two 1920x1080
        // monitors side by side, a 640 wide window at x 1800 has its centre at 2120 and gets the
        // second.
        if (i == 0 || (placed && SDL_PointInRect(&centre, &monitor))) *area = monitor;
    }
    XRRFreeMonitors(monitors);
    return true;
}

bool DesktopWindowViewable(SDL_Window* window)
{
    Display* display = nullptr;
    Window xwindow = 0;
    if (!x11Window(window, &display, &xwindow)) return false;
    XWindowAttributes attributes{};
    // IsViewable also requires every ancestor to be mapped, so a window inside an unmapped frame
    // does not count.
    return XGetWindowAttributes(display, xwindow, &attributes) && attributes.map_state == IsViewable;
}

void DesktopMoveWindow(SDL_Window* window, int x, int y)
{
    Display* display = nullptr;
    Window xwindow = 0;
    if (!x11Window(window, &display, &xwindow)) return;
    XMoveWindow(display, xwindow, x, y);
    XFlush(display);
}

// Measures the frame as the gap between the client area and the parent window around it. A client
// of 800x600 at (104, 130) in a parent of 808x634 at (100, 100) gives left 4, top 30, right 4 and
// bottom 4.
bool DesktopParentFrame(SDL_Window* window, int* left, int* right, int* top, int* bottom)
{
    Display* display = nullptr;
    Window xwindow = 0;
    if (!x11Window(window, &display, &xwindow)) return false;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, xwindow, &root, &parent, &children, &count)) return false;
    if (children != nullptr) XFree(children);
    // A window directly on the root has not been put inside a frame window.
    if (parent == 0 || parent == root) return false;
    SDL_Rect client{};
    if (!DesktopClientArea(window, &client)) return false;
    // The frame window is the manager's and may go at any moment: asked about
    // under a handler that only takes note, like the check window.
    XSync(display, False);
    xErrorSeen = false;
    const XErrorHandler previous = XSetErrorHandler(noteXError);
    Window frameRoot = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    Window child = 0;
    const bool measured = XGetGeometry(display, parent, &frameRoot, &x, &y, &width, &height, &border, &depth) &&
                          XTranslateCoordinates(display, parent, root, 0, 0, &x, &y, &child);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!measured || xErrorSeen) return false;
    *left = client.x - x;
    *top = client.y - y;
    *right = x + static_cast<int>(width) - client.x - client.w;
    *bottom = y + static_cast<int>(height) - client.y - client.h;
    // A negative side means the parent does not enclose the client. The outputs are already
    // written by then, so they count only when this returns true; lookAt zeroes them otherwise.
    return *left >= 0 && *top >= 0 && *right >= 0 && *bottom >= 0;
}
