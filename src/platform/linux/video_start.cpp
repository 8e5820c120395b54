#include <SDL.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/first_line.h"
#include "core/quoted.h"
#include "platform/sdl_window.h"
#include "platform/stderr_capture.h"
#include "platform/system.h"
#include "platform/wayland/wayland_display.h"
#include "platform/window.h"
#include "platform/x11/x11_display.h"

namespace {

bool isSet(const char* value)
{
    return value != nullptr && value[0] != '\0';
}

}  // namespace

// Left to itself SDL tries every driver it has, lets each print its
// complaints, and settles for drawing off-screen; so the game picks the driver
// (the one SDL_VIDEODRIVER names, else X11 where DISPLAY leads to a server,
// else Wayland) and keeps SDL to it. The X probe stays connected while SDL
// connects: a server left without clients would reset and turn SDL away. A
// Wayland compositor is asked first what it offers, since SDL's driver crashes
// on one without a seat.
void StartVideo()
{
    // The player's choice; SDL lets it overrule the hint set below.
    const char* forced = std::getenv("SDL_VIDEODRIVER");
    const char* display = std::getenv("DISPLAY");
    const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    const std::string waylandName = isSet(waylandDisplay) ? waylandDisplay : "wayland-0";
    const std::string waylandShown = printableQuoted(waylandName);
    std::string driver = isSet(forced) ? forced : "";
    std::string xRefusal;  // why the X display was passed over for Wayland
    if (driver.empty() || strcasecmp(driver.c_str(), "x11") == 0) {
        const bool waylandToFallBackOn = driver.empty() && isSet(waylandDisplay);
        if (!isSet(display)) {
            if (!waylandToFallBackOn) FatalError("cannot open a display: DISPLAY is not set");
            driver = "wayland";
        } else if (const std::string refusal = OpenX11Probe(); refusal.empty()) {
            driver = "x11";
            InstallX11ErrorHandlers();
        } else if (waylandToFallBackOn) {
            driver = "wayland";
            xRefusal = "cannot open display " + printableQuoted(display) + ": " + refusal;
        } else {
            FatalError("cannot open display %s: %s", printableQuoted(display).c_str(), refusal.c_str());
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
    }

    const bool wayland = strcasecmp(driver.c_str(), "wayland") == 0;
    // How a failure on Wayland reads: which display, and how the game came to it.
    const auto waylandFailure = [&](const std::string& reason) {
        if (!xRefusal.empty())
            FatalError("%s; nor Wayland display %s: %s", xRefusal.c_str(), waylandShown.c_str(), reason.c_str());
        FatalError("cannot open Wayland display %s%s: %s", waylandShown.c_str(),
                   isSet(forced) ? " (SDL_VIDEODRIVER=wayland)" : " (DISPLAY is not set)", reason.c_str());
    };
    if (wayland) {
        if (const std::string problem = ProbeWaylandDisplay(waylandName); !problem.empty()) waylandFailure(problem);
        // Wayland lets no client move the pointer. While it is hidden SDL locks
        // it instead and follows relative motion, which holds the paddle's
        // pointer as a warp does on X.
        SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_EMULATE_MOUSE_WARP, "1");
        if (!xRefusal.empty()) setFailureNote(" (on Wayland display " + waylandShown + ", after " + xRefusal + ")");
    }

    // Drivers that fail print their own complaints; the reason goes in the
    // game's line instead.
    BeginStderrCapture();
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const std::string said = EndStderrCapture();
    CloseX11Probe();
    if (started) {
        if (!said.empty()) std::fputs(said.c_str(), stderr);
        return;
    }
    std::string reason = FirstLine(said);
    if (reason.empty()) reason = SDL_GetError();
    if (strcasecmp(driver.c_str(), "x11") == 0)
        FatalError("cannot open display %s: %s", printableQuoted(display ? display : "").c_str(), reason.c_str());
    if (wayland) {
        setFailureNote("");
        waylandFailure(reason);
    }
    FatalError("the video driver %s that SDL_VIDEODRIVER asks for does not start: %s", printableQuoted(driver).c_str(),
               reason.c_str());
}

void WatchDisplay(SDL_Window* window)
{
    if (window != nullptr) WatchX11Window(window);
    WatchWaylandWindow(window);
}

void CheckDisplayConnection()
{
    CheckWaylandConnection();
}

void ShowFatalMessage(const std::string&)
{
    // Nothing more: a game started from a terminal says it there, and one
    // started from a desktop entry has its stderr in the session's log.
}

void AskDisplayForNextFrame()
{
    AskWaylandForNextFrame();
}

bool DisplayTakesFrame()
{
    return WaylandTakesFrame();
}

bool EscapePauses()
{
    // A desktop game quits on Escape.
    return false;
}

// The game moves the pointer to the paddle itself (MoveMouse).
void LockPointer(SDL_Window*, bool) {}
