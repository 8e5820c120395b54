#include "support/desktop_probe.h"

// gtest before the X headers, whose macros (None, Bool) it would trip over.
#include <gtest/gtest.h>

#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <cstdlib>

#include "app/main_loop.h"
#include "platform/sdl_window.h"

namespace {

Display* client()
{
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

}  // namespace

unsigned long gameXWindow()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(platformWindow(), &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

SDL_Rect windowOnScreen(unsigned long xwindow)
{
    Display* display = client();
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, xwindow, &attributes);
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, xwindow, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return SDL_Rect{x, y, attributes.width, attributes.height};
}

SDL_Point screenSize()
{
    Display* display = client();
    return SDL_Point{DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))};
}

unsigned long openOtherWindow(int x, int y, int width, int height)
{
    Display* display = client();
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                                              static_cast<unsigned>(height), 0, 0, 0xFFFFFF);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    XEvent event;
    do XNextEvent(display, &event);
    while (event.type != MapNotify);
    XSync(display, False);
    return window;
}

void focusWindow(unsigned long xwindow)
{
    XSetInputFocus(client(), xwindow, RevertToParent, CurrentTime);
    XSync(client(), False);
}

void putPointer(int x, int y)
{
    Display* display = client();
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

void typeKeys(const std::string& keys)
{
    const std::string command = "xdotool key " + keys;
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "cannot type " << keys << " with xdotool";
}

std::vector<std::uint8_t> screenPixels(const SDL_Rect& area)
{
    Display* display = client();
    XSync(display, False);
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y, static_cast<unsigned>(area.w),
                              static_cast<unsigned>(area.h), AllPlanes, ZPixmap);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(area.w) * area.h * 3);
    if (image == nullptr) return rgb;
    for (int y = 0; y < area.h; ++y)
        for (int x = 0; x < area.w; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            std::uint8_t* out = &rgb[(static_cast<std::size_t>(y) * area.w + x) * 3];
            out[0] = static_cast<std::uint8_t>((pixel & image->red_mask) >> 16);
            out[1] = static_cast<std::uint8_t>((pixel & image->green_mask) >> 8);
            out[2] = static_cast<std::uint8_t>(pixel & image->blue_mask);
        }
    XDestroyImage(image);
    return rgb;
}

bool runFramesUntil(const std::function<bool()>& done, int frames)
{
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        if (!runFrame()) return false;
        SDL_Delay(5);
    }
    return done();
}
