#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/quoted.h"
#include "platform/frame_limiter.h"
#include "platform/gl.h"
#include "platform/input.h"
#include "platform/sdl_controllers.h"
#include "platform/sdl_presentation.h"
#include "platform/sdl_window.h"
#include "platform/stderr_capture.h"
#include "platform/system.h"
#include "platform/window_placement.h"

namespace {

std::string appTitle = "";
bool titleSaysMuted = false;
SDL_Window* gameWindow = nullptr;
SDL_GLContext context = nullptr;
int lastSwapInterval = -1;  // -1: not set yet, so the first Flip always sets it
int copyImage = -1;         // -1: the context has not been asked yet
int frameRateCap = 60;
bool framesShown = true;
bool offscreen = false;  // a context that no window shows
// What the driver printed while the context was made, shown only once
// InitGLExtensions finds the context usable: a failure there names its own cause.
std::string contextNoise;
// Said after every start-up failure once the game has passed over one display
// for another: the player set DISPLAY and should learn why it was not used.
std::string fallbackNote;

// Video drivers that open no window anyone can see. A game running there
// would run invisibly for ever.
bool showsNoWindow(const char* videoDriver)
{
    return videoDriver == nullptr || SDL_strcasecmp(videoDriver, "offscreen") == 0 || SDL_strcasecmp(videoDriver, "dummy") == 0;
}

// The title the window shows: the game's, and whether its sound is muted, the
// one place that says so without touching the picture.
std::string windowTitle()
{
    return titleSaysMuted ? appTitle + " (muted)" : appTitle;
}

}  // namespace

void FatalError(const char* format, ...)
{
    // A failure met while library noise is being kept back is still reported.
    EndStderrCapture();
    va_list args;
    va_start(args, format);
    va_list measuring;
    va_copy(measuring, args);
    std::string message(static_cast<std::size_t>(std::max(0, std::vsnprintf(nullptr, 0, format, measuring))), '\0');
    va_end(measuring);
    std::vsnprintf(message.data(), message.size() + 1, format, args);
    va_end(args);
    // What libraries and the environment put in the message stays on its one line.
    message = printableLine(message + fallbackNote);
    std::fprintf(stderr, "varnocle: %s\n", message.c_str());
    std::fflush(stderr);
    ShowFatalMessage(message);
    std::exit(1);
}

void setFailureNote(const std::string& note)
{
    fallbackNote = note;
}

void SetAppTitle(const char* title)
{
    appTitle = title ? title : "";
    if (gameWindow != nullptr) SDL_SetWindowTitle(gameWindow, windowTitle().c_str());
}

void ShowMutedInTitle(bool muted)
{
    titleSaysMuted = muted;
    if (gameWindow != nullptr) SDL_SetWindowTitle(gameWindow, windowTitle().c_str());
}

SDL_Window* platformWindow()
{
    return gameWindow;
}

bool GraphicsOpen()
{
    return gameWindow != nullptr || offscreen;
}

namespace {

void openWindow(int width, int height, int flags, bool shown)
{
    if (gameWindow != nullptr || offscreen) FatalError("the game window is already open");

    StartVideo();
    if (const char* videoDriver = SDL_GetCurrentVideoDriver(); showsNoWindow(videoDriver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        FatalError("the video driver %s that SDL_VIDEODRIVER asks for shows no window",
                   printableQuoted(videoDriver ? videoDriver : "?").c_str());
    }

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
    BeginStderrCapture();
    // Hidden at first: a window manager can say what frame it will draw
    // before the window is mapped, and the window then appears in its place.
    gameWindow = SDL_CreateWindow(windowTitle().c_str(), placement.x, placement.y, placement.w, placement.h,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (gameWindow == nullptr) {
        const std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        FatalError("cannot open a %dx%d OpenGL window: %s", width, height, reason.c_str());
    }
    WatchDisplay(gameWindow);
    if (shown) showGameWindow(gameWindow, width, height);
    context = SDL_GL_CreateContext(gameWindow);
    if (context == nullptr) {
        const std::string reason = SDL_GetError();
        CloseGraphics();
        FatalError("cannot create an OpenGL context: %s", reason.c_str());
    }
    SDL_GL_MakeCurrent(gameWindow, context);
    contextNoise = EndStderrCapture();
    startPresentation(gameWindow, width, height);
    lastSwapInterval = -1;
    copyImage = -1;
    resetFramePacing();
    ResetInputState();
    // Beside the window, like the sound: a controller problem never stands in
    // its way. A window nobody sees has no player to hold one.
    if (shown) openControllers();
}

}  // namespace

void OpenGraphics(int width, int height, int depth, int hertz, int flags)
{
    (void)hertz;  // only a hint for full-screen modes; a desktop window has the desktop's rate
    if (depth != 0) FatalError("only a desktop window is supported (depth %d requested)", depth);
    openWindow(width, height, flags, true);
}

void OpenOffscreenGraphics(int width, int height)
{
    // Nothing is shown, and ShowFrames(false) fills a pixel a frame: Mesa's
    // software renderer draws it on this thread, where its own threads would
    // only add their waits (a checked frame takes a quarter of the time so,
    // here). The player's own choice stands.
    SDL_setenv("LP_NUM_THREADS", "0", 0);
    std::string fault;
    BeginStderrCapture();
    const bool displayless = OpenDisplaylessContext(fault);
    contextNoise = EndStderrCapture();
    if (displayless) {
        offscreen = true;
        startOffscreenPresentation(width, height);
        copyImage = -1;
    } else {
        contextNoise.clear();
        // A display will do, with a window nobody sees; a failure there says
        // why the context without one could not be had either.
        setFailureNote(" (nor is there an OpenGL context without a display: " + fault + ")");
        openWindow(width, height, GRAPHICS_BACKBUFFER | GRAPHICS_DEPTHBUFFER, false);
    }
    ShowFrames(false);
}

void InitGLExtensions()
{
    BeginStderrCapture();
    // Nothing to load: libepoxy resolves each function on its first call. What
    // is checked is the version and the extension the driver reports, not the
    // entry points: Mesa hands out pointers for functions it does not offer on
    // an older GL.
    if (epoxy_gl_version() < 20) {
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        FatalError("OpenGL 2.0 shader functions are missing (the driver offers OpenGL %s)", version ? version : "?");
    }
    // The glass texts mix integers into float expressions, which GLSL 1.10 (all
    // that OpenGL 2.0 promises) refuses; say so before the long start-up work.
    const auto* glsl = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    int major = 0, minor = 0;
    if (glsl == nullptr || std::sscanf(glsl, "%d.%d", &major, &minor) != 2 || major * 100 + minor < 120) {
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        FatalError("GLSL 1.20 is missing (the driver offers OpenGL %s with %s%s)", version ? version : "?",
                   glsl ? "GLSL " : "no GLSL version", glsl ? glsl : "");
    }
    // libepoxy aborts the program on a call to a function the driver lacks:
    // the framebuffer functions are called only once this has passed.
    if (!epoxy_has_gl_extension("GL_EXT_framebuffer_object"))
        FatalError("the OpenGL extension EXT_framebuffer_object is missing");
    std::fputs((contextNoise + EndStderrCapture()).c_str(), stderr);
    contextNoise.clear();
    // From here on a failure is the game's, not the display's.
    fallbackNote.clear();
}

bool GLHasCopyImage()
{
    if (copyImage < 0) copyImage = epoxy_has_gl_extension("GL_ARB_copy_image") ? 1 : 0;
    return copyImage == 1;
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
    if (!framesShown || offscreen || gameWindow == nullptr) return;
    const int interval = sync ? 1 : 0;
    if (interval != lastSwapInterval) {
        SDL_GL_SetSwapInterval(interval);
        lastSwapInterval = interval;
    }
    CheckDisplayConnection();
    presentFrame(gameWindow, sync != 0);
    // Where the driver honours the interval, the swap has already waited for the
    // retrace and this finds the deadline passed. Where it does not (Xvfb, some
    // drivers), it keeps the game from burning a core and running too fast.
    if (sync) paceFrame(frameRateCap);
}

void ShowFrames(bool shown)
{
    if (shown == framesShown) return;
    framesShown = shown;
    if (!GraphicsOpen() && !offscreen) return;
    // The pacing goes on from the last frame shown: a frame shown after three
    // unseen ones comes a screen refresh after the one before them.
    if (shown) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        glScissor(0, 0, 1, 1);
        glEnable(GL_SCISSOR_TEST);
    }
}

void SetFrameRateCap(int framesPerSecond)
{
    frameRateCap = framesPerSecond;
    resetFramePacing();
}

int FrameRateCap()
{
    return frameRateCap;
}

void CloseGraphics()
{
    if (offscreen) CloseDisplaylessContext();
    offscreen = false;
    framesShown = true;
    closeControllers();
    WatchDisplay(nullptr);
    stopPresentation();
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (gameWindow != nullptr) SDL_DestroyWindow(gameWindow);
    context = nullptr;
    gameWindow = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
