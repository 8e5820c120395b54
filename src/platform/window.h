// The game's one window with its OpenGL context, and presentation.
#pragma once

#include <cstdint>

// Flag bits of OpenGraphics.
enum : int {
    GRAPHICS_BACKBUFFER = 2,
    GRAPHICS_ALPHABUFFER = 4,
    GRAPHICS_DEPTHBUFFER = 8,
    GRAPHICS_STENCILBUFFER = 16,
    GRAPHICS_ACCUMBUFFER = 32,
};

// Title shown by the window that OpenGraphics opens.
void SetAppTitle(const char* title);

// Adds " (muted)" to the window's title, now and for a window opened later.
void ShowMutedInTitle(bool muted);

// Opens a centred, fixed-size desktop window with a current OpenGL context and
// starts input tracking. depth 0 means a desktop window; hertz is only a hint.
// The game's frame is always width x height; where the screen's usable area
// cannot hold such a window, it opens at the largest size of the same shape
// that fits and shows the frame scaled (platform/presentation.h).
// Ends the process with a message and status 1 when there is no usable display
// or the window or context cannot be made.
void OpenGraphics(int width, int height, int depth, int hertz, int flags);

// A context and a frame of width x height that no window shows, for playing
// where nobody watches (a replay checked with --check): Flip shows nothing and
// waits for nothing. Where the system offers a context without any display
// (EGL's surfaceless platform, as Mesa's has), none is needed; elsewhere a
// hidden window holds the context. Ends the process as OpenGraphics does when
// neither can be had.
void OpenOffscreenGraphics(int width, int height);

// Loads the GL entry points. Ends the process with a message and status 1 when
// the OpenGL 2.0 shader functions, GLSL 1.20 or EXT_framebuffer_object are
// missing. Whatever the driver printed while OpenGraphics made the context is
// shown here once the context proves usable, and dropped when it does not.
void InitGLExtensions();

// Presents the back buffer; sync non-zero asks for vertical synchronisation.
// Where the driver does not honour it, Flip(1) paces the loop at the frame cap.
void Flip(int sync);

// Off, Flip shows nothing and waits for nothing, and the frames until it is on
// again are drawn through a one-pixel scissor box: every GL call is made and
// almost no pixel filled (a replay played faster than the screen, whose frames
// in between nobody sees). On again, the next frame is drawn whole and shown.
void ShowFrames(bool shown);

// Frames per second that Flip(1) never exceeds (60 by default); 0 removes the
// cap, as the tests do to run the game faster than real time.
void SetFrameRateCap(int framesPerSecond);
int FrameRateCap();

// Tears the window and context down; for tests and tools that open a window
// more than once. The game itself lets the process end take them.
void CloseGraphics();

// True once OpenGraphics has succeeded and until CloseGraphics.
bool GraphicsOpen();

// Prints "varnocle: <message>" on stderr and ends the process with status 1.
[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
