// Another program destroys the game window. Which of the game's requests meets
// the missing window first is a race with the game's own frame: a picture put
// into it, its size asked for, or a buffer swap that the OpenGL driver sends as
// a GLX request. Each must end the game with the same line. The race cannot be
// steered from here, so each error is handed to the game's X error handler as
// the server would send it.
// GoogleTest comes first: Xlib's None macro would break its headers in a
// batch of test files that this one begins.
#include <gtest/gtest.h>
// clang-format off
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
// clang-format on

#include <cstdlib>
#include <string>

#include "platform/sdl_window.h"
#include "support/desktop_probe.h"
#include "support/gl_test.h"

namespace {

// GLX's errors for a drawable and for a window that is not there, counted from
// the extension's first error.
constexpr int GLX_BAD_DRAWABLE = 2;
constexpr int GLX_BAD_WINDOW = 12;
// GLX's request number of glXSwapBuffers.
constexpr int GLX_SWAP_BUFFERS = 11;

struct ErrorCase {
    const char* name;
    // The core error code, or GLX's error counted from its first when glx is set.
    int error;
    bool glx;
    // The request the error answers (GLX's own number when glx is set).
    int request;
    // Whether the error names the game window (else a resource of no interest).
    bool aboutTheWindow;
    const char* line;
};

// Opens the game window and hands its X error handler one error as the server
// would send it; the handler ends the process.
[[noreturn]] void reportError(const ErrorCase& c)
{
    openTestWindow();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(platformWindow(), &info) || info.subsystem != SDL_SYSWM_X11) std::_Exit(3);
    Display* display = info.info.x11.display;
    XErrorEvent event{};
    event.type = 0;
    event.display = display;
    event.resourceid = c.aboutTheWindow ? gameXWindow() : 0x1234567;
    event.error_code = static_cast<unsigned char>(c.error);
    event.request_code = static_cast<unsigned char>(c.request);
    if (c.glx) {
        int major = 0, firstEvent = 0, firstError = 0;
        if (!XQueryExtension(display, "GLX", &major, &firstEvent, &firstError)) std::_Exit(4);
        event.error_code = static_cast<unsigned char>(firstError + c.error);
        event.request_code = static_cast<unsigned char>(major);
        event.minor_code = static_cast<unsigned char>(c.request);
    }
    // The handler in force: SDL's, which hands errors on to the game's.
    const XErrorHandler handler = XSetErrorHandler(nullptr);
    XSetErrorHandler(handler);
    handler(display, &event);
    std::_Exit(5);
}

}  // namespace

TEST(WindowDestroyedDeathTest, EveryRequestThatMeetsTheMissingWindowSaysSo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string destroyed = "^varnocle: the game window was destroyed by another program";
    const ErrorCase cases[] = {
        {"picture put into it", BadDrawable, false, X_PutImage, true, "\\(BadDrawable in X_PutImage\\)\n$"},
        {"its size asked for", BadWindow, false, X_GetGeometry, true, "\\(BadWindow in X_GetGeometry\\)\n$"},
        {"swap as a GLX request", GLX_BAD_DRAWABLE, true, GLX_SWAP_BUFFERS, true,
         "\\(GLXBadDrawable in X_GLXSwapBuffers\\)\n$"},
        {"GLX window", GLX_BAD_WINDOW, true, GLX_SWAP_BUFFERS, true, "\\(GLXBadWindow in X_GLXSwapBuffers\\)\n$"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(reportError(c), ::testing::ExitedWithCode(1), destroyed + " " + c.line);
    }
    // The same error about something that is not the game window is no news
    // about the window.
    const ErrorCase other{"other drawable", GLX_BAD_DRAWABLE, true, GLX_SWAP_BUFFERS, false, ""};
    EXPECT_EXIT(reportError(other), ::testing::ExitedWithCode(1),
                "^varnocle: the X server refused a request of the game \\(GLXBadDrawable in X_GLXSwapBuffers\\)\n$");
}
