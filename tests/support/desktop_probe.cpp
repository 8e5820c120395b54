/*
 * Watches and drives the X11 desktop the game's window lives on, over an X connection separate
 * from SDL's, so a test sees what the server holds and not what SDL believes. The helpers that
 * change something through Xlib end with XSync, so the server has handled the request when they
 * return; a window manager may still react later, which is what runFramesUntil is for: it keeps
 * the game's frame loop turning until a condition holds. Keys and screen modes go through the
 * xdotool and xrandr programs, and openbox can be started as the window manager.
 */
#include "support/desktop_probe.h"

// gtest before the X headers, whose macros (None, Bool) it would trip over.
#include <gtest/gtest.h>

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "app/main_loop.h"
#include "platform/sdl_window.h"

namespace {

Display* client()
{
    // Opened on the first call and shared by all the helpers here for the rest of the process.
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

// The process started by startWindowManager, or 0 when there is none to stop.
pid_t windowManager = 0;

bool managerRunning()
{
    Display* display = client();
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Success alone is not enough: a missing property also returns Success, with no items.
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &items, &remaining, &data) == Success &&
                       items == 1;
    if (data != nullptr) XFree(data);
    return found;
}

void runOrFail(const std::string& command)
{
    // The parentheses make the redirection cover the whole command; in "a || true" it would
    // otherwise apply to true alone. A failure is recorded without ending the test.
    if (std::system(("(" + command + ") >/dev/null 2>&1").c_str()) != 0) ADD_FAILURE() << "failed: " << command;
}

}  // namespace

unsigned long gameXWindow()
{
    SDL_SysWMinfo info;
    // SDL reads the version the caller was built with from this field, so it must be filled in
    // before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(platformWindow(), &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

bool sameRect(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Size first, then position: a 640 by 480 window at (10, 20) gives "640x480+10+20".
std::string describe(const SDL_Rect& r)
{
    return std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y);
}

SDL_Rect windowOnScreen(unsigned long xwindow)
{
    Display* display = client();
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, xwindow, &attributes);
    int x = 0;
    int y = 0;
    Window child = 0;
    // The attributes' own x and y are relative to the parent, which is the frame once a window
    // manager has reparented the window. Translating the window's (0, 0) to the root gives the
    // place of its contents on the screen.
    XTranslateCoordinates(display, xwindow, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return SDL_Rect{x, y, attributes.width, attributes.height};
}

SDL_Point screenSize()
{
    // The root's geometry follows mode changes; Xlib's screen record does not.
    Display* display = client();
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border, &depth);
    return SDL_Point{static_cast<int>(width), static_cast<int>(height)};
}

unsigned long openOtherWindow(int x, int y, int width, int height)
{
    Display* display = client();
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                                              static_cast<unsigned>(height), 0, 0, 0xFFFFFF);
    // Selected before mapping, or the MapNotify could be missed and the loop below would wait for
    // ever.
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    XEvent event;
    // Blocks until the window is mapped, discarding other events that arrive on this connection.
    do XNextEvent(display, &event);
    while (event.type != MapNotify);
    XSync(display, False);
    return window;
}

void focusWindow(unsigned long xwindow)
{
    // The window must be viewable by now, or the server answers with a BadMatch error.
    XSetInputFocus(client(), xwindow, RevertToParent, CurrentTime);
    XSync(client(), False);
}

// Sends the message a window manager sends for its close button. It only asks: the window still
// exists on return, and its owner acts on the message when it next handles events.
void requestClose(unsigned long xwindow)
{
    Display* display = client();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xwindow;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 means the payload is read as the longs of data.l.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, xwindow, False, NoEventMask, &event);
    XSync(display, False);
}

void putPointer(int x, int y)
{
    Display* display = client();
    // With no source window the move is unconditional, and the root as destination makes x and y
    // screen coordinates.
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    XSync(display, False);
}

SDL_Point pointerOnScreen()
{
    Display* display = client();
    Window root = 0;
    Window child = 0;
    int x = 0;
    int y = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &mask);
    return SDL_Point{x, y};
}

// The string is pasted into a shell command, so spaces separate keys: "a b" types two. The keys go
// to whichever window has the focus.
void typeKeys(const std::string& keys)
{
    const std::string command = "xdotool key " + keys;
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "cannot type " << keys << " with xdotool";
}

std::vector<std::uint8_t> screenPixels(const SDL_Rect& area)
{
    Display* display = client();
    XSync(display, False);
    // Reading the root window captures what is visible there, whichever window drew it. The area
    // must lie within the screen.
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y, static_cast<unsigned>(area.w),
                              static_cast<unsigned>(area.h), AllPlanes, ZPixmap);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(area.w) * area.h * 3);
    // A failed capture gives an all-black picture of the full size, so callers can still index it.
    if (image == nullptr) return rgb;
    for (int y = 0; y < area.h; ++y)
        for (int x = 0; x < area.w; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            std::uint8_t* out = &rgb[(static_cast<std::size_t>(y) * area.w + x) * 3];
            // The shifts expect red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
            // 0xFF8040 becomes 255, 128, 64.
            out[0] = static_cast<std::uint8_t>((pixel & image->red_mask) >> 16);
            out[1] = static_cast<std::uint8_t>((pixel & image->green_mask) >> 8);
            out[2] = static_cast<std::uint8_t>(pixel & image->blue_mask);
        }
    XDestroyImage(image);
    return rgb;
}

// Returns left, right, top and bottom, the order of the property, or four zeros when it is absent
// or no window manager is running.
std::array<int, 4> frameExtents(unsigned long xwindow)
{
    Display* display = client();
    const Atom property = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::array<int, 4> extents{};
    // Xlib hands over format 32 items as longs, even where a long has 64 bits, hence the cast to
    // long in the copy.
    if (XGetWindowProperty(display, xwindow, property, 0, 4, False, XA_CARDINAL, &type, &format, &items, &remaining,
                           &data) == Success &&
        items == 4 && managerRunning())
        for (int i = 0; i < 4; ++i) extents[i] = static_cast<int>(reinterpret_cast<long*>(data)[i]);
    if (data != nullptr) XFree(data);
    return extents;
}

// Under a window manager this is a request that it may adjust, so the final position has to be
// read back.
void moveWindowElsewhere(unsigned long xwindow, int x, int y)
{
    XMoveWindow(client(), xwindow, x, y);
    XSync(client(), False);
}

void unmapWindow(unsigned long xwindow)
{
    XUnmapWindow(client(), xwindow);
    XSync(client(), False);
}

void mapWindow(unsigned long xwindow)
{
    XMapWindow(client(), xwindow);
    XSync(client(), False);
}

bool startWindowManager()
{
    const char* argv[] = {"openbox", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&windowManager, "openbox", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    // Registered before the wait, so openbox is also stopped at exit when it never becomes ready.
    std::atexit(stopWindowManager);
    // Up to 200 waits of 50 ms, about ten seconds, for the manager to announce itself on the root
    // window.
    for (int i = 0; i < 200; ++i) {
        if (managerRunning()) return true;
        SDL_Delay(50);
    }
    return false;
}

void stopWindowManager()
{
    // Makes a second call, such as the one at exit after an explicit stop, do nothing. It also
    // matters for kill, where process 0 means the caller's whole process group.
    if (windowManager <= 0) return;
    kill(windowManager, SIGTERM);
    waitpid(windowManager, nullptr, 0);
    windowManager = 0;
}

void setScreenMode(int width, int height)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string name = "varnocle-" + size;
    // A mode needs timings; any will do on a virtual screen. Adding a mode a
    // second time fails harmlessly.
    runOrFail("xrandr --newmode " + name + " 60 " + std::to_string(width) + " " + std::to_string(width + 8) + " " +
              std::to_string(width + 16) + " " + std::to_string(width + 24) + " " + std::to_string(height) + " " +
              std::to_string(height + 1) + " " + std::to_string(height + 2) + " " + std::to_string(height + 3) +
              " || true");
    runOrFail("xrandr --addmode screen " + name + " || true");
    // The one step of the three whose failure counts; it also fails if the mode could not be set
    // up above.
    runOrFail("xrandr --output screen --mode " + name);
}

// The condition is tested before each frame and once more after the last, so one that already
// holds costs no frame. A frame loop that ends early gives false.
bool runFramesUntil(const std::function<bool()>& done, int frames)
{
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        if (!runFrame()) return false;
        // Gives the X server and window manager time to act between frames: 200 frames wait at
        // least a second.
        SDL_Delay(5);
    }
    return done();
}
