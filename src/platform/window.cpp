#include "platform/window.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/frame_limiter.h"
#include "platform/gl.h"
#include "platform/input.h"
#include "platform/sdl_presentation.h"
#include "platform/sdl_window.h"

namespace {

std::string appTitle = "";
SDL_Window* window = nullptr;
SDL_GLContext context = nullptr;
int lastSwapInterval = -1;  // -1: not set yet, so the first Flip always sets it
int frameRateCap = 60;

// Video drivers that open no window anyone can see. SDL falls back to them when
// there is no display, and a game running there would run invisibly for ever.
bool showsNoWindow(const char* driver)
{
    return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// Brings SDL's video up on a driver that shows windows. An X server can turn a
// connection away when it comes hard on the heels of another (SDL probes the
// display, closes and reconnects), and SDL then quietly settles for drawing
// off-screen; a few patient retries tell that apart from a display that is
// really not there.
void startVideo()
{
    std::string reason;
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (attempt > 0) SDL_Delay(25u * static_cast<Uint32>(attempt));
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            reason = std::string("SDL cannot start its video: ") + SDL_GetError();
            continue;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!showsNoWindow(driver)) return;
        reason = std::string("SDL found only the '") + (driver ? driver : "none") + "' video driver";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    FatalError("no display available (%s)", reason.c_str());
}

}  // namespace

void FatalError(const char* format, ...)
{
    std::fputs("varnocle: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::exit(1);
}

void SetAppTitle(const char* title)
{
    appTitle = title ? title : "";
}

SDL_Window* platformWindow()
{
    return window;
}

bool GraphicsOpen()
{
    return window != nullptr;
}

void OpenGraphics(int width, int height, int depth, int hertz, int flags)
{
    (void)hertz;  // only a hint for full-screen modes; a desktop window has the desktop's rate
    if (depth != 0) FatalError("only a desktop window is supported (depth %d requested)", depth);
    if (window != nullptr) FatalError("the game window is already open");

    // Without a display server to talk to, say so before SDL probes its drivers
    // (some of which print their own complaints, then fall back to drawing
    // off-screen).
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        FatalError("no display available (DISPLAY is not set)");
    startVideo();

    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, (flags & GRAPHICS_ALPHABUFFER) ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, (flags & GRAPHICS_BACKBUFFER) ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, (flags & GRAPHICS_DEPTHBUFFER) ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, (flags & GRAPHICS_STENCILBUFFER) ? 8 : 0);
    const int accum = (flags & GRAPHICS_ACCUMBUFFER) ? 16 : 0;
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, accum);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, accum);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, accum);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, accum);

    // The frame keeps the size asked for; the window may be smaller where the screen is.
    const SDL_Rect placement = windowPlacementFor(width, height);
    window = SDL_CreateWindow(appTitle.c_str(), placement.x, placement.y, placement.w, placement.h,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        const std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        FatalError("cannot open a %dx%d OpenGL window: %s", width, height, reason.c_str());
    }
    context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        const std::string reason = SDL_GetError();
        CloseGraphics();
        FatalError("cannot create an OpenGL context: %s", reason.c_str());
    }
    SDL_GL_MakeCurrent(window, context);
    startPresentation(window, width, height);
    lastSwapInterval = -1;
    resetFramePacing();
    ResetInputState();
}

void InitGLExtensions()
{
    // No glewExperimental: with it GLEW reports every version whose entry points
    // it could resolve, which Mesa hands out even when it offers an older GL.
    const GLenum status = glewInit();
    if (status != GLEW_OK)
        FatalError("cannot load the OpenGL functions: %s", reinterpret_cast<const char*>(glewGetErrorString(status)));
    // Check the version and the extension, not the entry points: a loader can
    // hand out pointers for functions the driver does not really offer.
    if (!GLEW_VERSION_2_0) {
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        FatalError("OpenGL 2.0 shader functions are missing (the driver offers OpenGL %s)", version ? version : "?");
    }
    if (!GLEW_EXT_framebuffer_object) FatalError("the OpenGL extension EXT_framebuffer_object is missing");
}

void Flip(int sync)
{
#ifdef VARNOCLE_GL_CHECKS
    // Debug and sanitizer builds: a frame that issued an invalid GL call stops
    // the game (and so fails the test that ran it) at the frame that did it.
    const GLenum firstError = glGetError();
    if (firstError != GL_NO_ERROR) {
        while (glGetError() != GL_NO_ERROR) {
        }
        FatalError("OpenGL error 0x%04X during the frame", firstError);
    }
#endif
    const int interval = sync ? 1 : 0;
    if (interval != lastSwapInterval) {
        SDL_GL_SetSwapInterval(interval);
        lastSwapInterval = interval;
    }
    presentFrame(window);
    // Where the driver honours the interval, the swap has already waited for the
    // retrace and this finds the deadline passed. Where it does not (Xvfb, some
    // drivers), it keeps the game from burning a core and running too fast.
    if (sync) paceFrame(frameRateCap);
}

void SetFrameRateCap(int framesPerSecond)
{
    frameRateCap = framesPerSecond;
    resetFramePacing();
}

void CloseGraphics()
{
    stopPresentation();
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (window != nullptr) SDL_DestroyWindow(window);
    context = nullptr;
    window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
