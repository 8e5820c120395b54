#include "platform/presentation.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/input.h"
#include "platform/sdl_input.h"
#include "platform/sdl_presentation.h"
#include "platform/sdl_window.h"
#include "platform/system.h"
#include "platform/window_placement.h"

namespace {

int frameWidth = 0;
int frameHeight = 0;
bool scaled = false;         // the frame goes to the off-screen framebuffer and is scaled on present
bool keptOffScreen = false;  // scaled even at the window's own size
bool windowless = false;     // no window: the frame is only ever drawn off-screen

// One refresh of the display the window is on, and when a frame last reached
// the window: an unpaced frame is shown only once a refresh has passed since.
std::chrono::steady_clock::duration refreshPeriod = std::chrono::microseconds(16667);
std::chrono::steady_clock::time_point lastPresent{};

// The off-screen frame, made the first time the window cannot show it as it is.
GLuint frameFramebuffer = 0;
GLuint frameTexture = 0;
GLuint frameDepthBuffer = 0;

// The largest size of the frame's shape that fits the area.
SDL_Rect fitFrame(int areaWidth, int areaHeight)
{
    const double scale =
        std::min(static_cast<double>(areaWidth) / frameWidth, static_cast<double>(areaHeight) / frameHeight);
    SDL_Rect box;
    box.w = std::max(1, static_cast<int>(std::lround(frameWidth * scale)));
    box.h = std::max(1, static_cast<int>(std::lround(frameHeight * scale)));
    box.x = (areaWidth - box.w) / 2;
    box.y = (areaHeight - box.h) / 2;
    return box;
}

// Where the frame lies in the window, in window pixels (the units of pointer
// positions).
SDL_Rect frameInWindow()
{
    SDL_Window* window = platformWindow();
    if (window == nullptr) return fitFrame(frameWidth, frameHeight);
    const SDL_Point size = windowPixels(window);
    return fitFrame(size.x, size.y);
}

void createFrameFramebuffer()
{
    GLint boundTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    glGenTextures(1, &frameTexture);
    glBindTexture(GL_TEXTURE_2D, frameTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, frameWidth, frameHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));

    glGenFramebuffersEXT(1, &frameFramebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameFramebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, frameTexture, 0);
    // The window was asked for a depth buffer; the frame keeps one too.
    glGenRenderbuffersEXT(1, &frameDepthBuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, frameDepthBuffer);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, frameWidth, frameHeight);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, frameDepthBuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    // Starts as the window does: transparent black.
    GLfloat clearColour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
}

// The frame, stretched with linear filtering over the largest part of the
// window it fits, black around it. Everything the frame's drawing relies on
// comes back as it was: program, texture unit and bindings, enables, blend and
// alpha functions, colour, matrices, viewport, scissor.
void drawFrameScaled(SDL_Window* window)
{
    const SDL_Point size = windowPixels(window);
    const int width = size.x;
    const int height = size.y;
    const SDL_Rect box = fitFrame(width, height);

    GLint program = 0;
    GLint activeUnit = GL_TEXTURE0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    // The window's framebuffer first: the colour-buffer group holds the draw
    // buffer, which must be pushed and popped on the same framebuffer.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT | GL_SCISSOR_BIT |
                 GL_COLOR_BUFFER_BIT | GL_POLYGON_BIT);
    glUseProgram(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // GL counts rows from the bottom.
    glViewport(box.x, height - box.y - box.h, box.w, box.h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, frameTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();

    glPopAttrib();
    glActiveTexture(static_cast<GLenum>(activeUnit));
    glUseProgram(static_cast<GLuint>(program));
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameFramebuffer);
}

// The refresh rate of the display that holds the window; 60 Hz where the
// display does not say.
void measureRefreshPeriod(SDL_Window* window)
{
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    const int hertz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    refreshPeriod = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / (hertz > 0 ? hertz : 60)));
}

// The frame goes off-screen where the window's pixels differ from its own,
// where there is no window, and while it is kept to be shown again.
bool needsScaling(SDL_Window* window)
{
    if (windowless || keptOffScreen) return true;
    const SDL_Point size = windowPixels(window);
    return size.x != frameWidth || size.y != frameHeight;
}

// What follows every frame, shown or not: the focus is asked afresh, the
// desktop followed, and the next frame starts on the target that suits the
// window's size now (the window changes size only between frames as far as
// drawing goes).
void afterPresent(SDL_Window* window)
{
    inputFrameShown();
    followDesktop(window);
    measureRefreshPeriod(window);
    const bool scaleNext = needsScaling(window);
    if (scaleNext != scaled && glBindFramebufferEXT != nullptr) {
        scaled = scaleNext;
        BindFrameFramebuffer();
    }
}

}  // namespace

void startPresentation(SDL_Window* window, int width, int height)
{
    frameWidth = width;
    frameHeight = height;
    frameFramebuffer = frameTexture = frameDepthBuffer = 0;
    scaled = needsScaling(window);
    measureRefreshPeriod(window);
    lastPresent = {};
}

void startOffscreenPresentation(int width, int height)
{
    frameWidth = width;
    frameHeight = height;
    frameFramebuffer = frameTexture = frameDepthBuffer = 0;
    windowless = true;
    scaled = true;
}

void stopPresentation()
{
    frameFramebuffer = frameTexture = frameDepthBuffer = 0;
    scaled = false;
    windowless = false;
    keptOffScreen = false;
    forgetGameWindow();
}

GLuint FrameFramebuffer()
{
    if (!scaled) return 0;
    if (frameFramebuffer == 0) {
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
        createFrameFramebuffer();
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(bound));
    }
    return frameFramebuffer;
}

void BindFrameFramebuffer()
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, FrameFramebuffer());
    glViewport(0, 0, frameWidth, frameHeight);
}

void KeepFrameOffScreen(bool on)
{
    keptOffScreen = on;
    SDL_Window* window = platformWindow();
    if (window == nullptr || windowless) return;
    const bool scaleNext = needsScaling(window);
    if (scaleNext != scaled) {
        scaled = scaleNext;
        BindFrameFramebuffer();
    }
}

bool FullScreen()
{
    return windowFullScreen();
}

void SetFullScreen(bool on)
{
    if (on != FullScreen()) toggleFullScreen(platformWindow());
}

bool UnpacedFrameDue()
{
    return std::chrono::steady_clock::now() - lastPresent >= refreshPeriod && DisplayTakesFrame();
}

void presentFrame(SDL_Window* window, bool paced)
{
    // Start-up's progress frames come unpaced by the thousand, far faster than
    // a screen shows them. Every one presented cost a swap (on a software
    // renderer a copy of the window, scaled or not) and on Wayland waited for
    // the compositor to give a buffer back, once a repaint: start-up took as
    // long as its frames' refreshes. An unpaced frame is shown once a refresh
    // has passed and the compositor, if any, has taken the last one. What a
    // frame drew stays in the frame, so the next one shown holds everything
    // drawn since.
    if (!paced && !UnpacedFrameDue()) {
        afterPresent(window);
        return;
    }
    lastPresent = std::chrono::steady_clock::now();
    if (scaled && frameFramebuffer != 0) drawFrameScaled(window);
    // A compositor that repaints slowly (under load, or drawing in software
    // itself) says when it takes the next unpaced frame; paced ones the
    // driver holds back itself.
    if (!paced) AskDisplayForNextFrame();
    SDL_GL_SwapWindow(window);
    afterPresent(window);
}

void toggleFullScreen(SDL_Window* window)
{
    if (window == nullptr) return;
    // From the state the window is in now, whatever the game asked for last.
    noteWindowEvent();
    followDesktop(window);
    if (windowFullScreen())
        leaveFullScreen(window);
    else
        enterFullScreen(window);
}

int frameXFromWindow(int windowX)
{
    const SDL_Rect box = frameInWindow();
    return static_cast<int>(std::floor((windowX - box.x + 0.5) * frameWidth / box.w));
}

int presentedFrameHeight()
{
    return frameHeight;
}

int frameYFromWindow(int windowY)
{
    const SDL_Rect box = frameInWindow();
    return static_cast<int>(std::floor((windowY - box.y + 0.5) * frameHeight / box.h));
}

int windowXFromFrame(int frameX)
{
    const SDL_Rect box = frameInWindow();
    return box.x + static_cast<int>(std::floor((frameX + 0.5) * box.w / frameWidth));
}

int windowYFromFrame(int frameY)
{
    const SDL_Rect box = frameInWindow();
    return box.y + static_cast<int>(std::floor((frameY + 0.5) * box.h / frameHeight));
}
