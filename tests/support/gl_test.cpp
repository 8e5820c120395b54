#include "support/gl_test.h"

#include <SDL.h>

#include "app/startup.h"
#include "game/game_state.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/presentation.h"
#include "platform/window.h"

namespace {

void openWindow(bool checkDriver)
{
    if (GraphicsOpen()) {
        // A later test of the same process: nothing of the test before reaches
        // it, not its input filter, its driven clock, nor the keys, buttons and
        // events it left behind.
        SDL_SetEventFilter(nullptr, nullptr);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ResetInputState();
        ReleaseClock();
        return;
    }
    startTestDisplay();
    SetAppTitle("Varnocle tests");
    OpenGraphics(1024, 768, 0, 60, GRAPHICS_BACKBUFFER | GRAPHICS_DEPTHBUFFER);
    // Otherwise nothing is loaded: the functions resolve on their first call.
    if (checkDriver) InitGLExtensions();
    applyFixedGLState();
    SetFrameRateCap(0);
    // Let the window settle: the focus and pointer events of a freshly mapped
    // window clear the input state, and must not land in the middle of a test.
    MoveMouse(100, 384);
    for (int i = 0; i < 20; ++i) {
        SDL_Delay(5);
        PumpInputEvents();
    }
    ResetInputState();
}

}  // namespace

void openTestWindow()
{
    openWindow(true);
}

void openTestWindowOnAnyDriver()
{
    openWindow(false);
}

std::array<std::uint8_t, 4> readPixel(int x, int y)
{
    std::array<std::uint8_t, 4> rgba{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, 768 - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

GLuint makeNearestTexture(int width, int height, const std::uint8_t* rgba)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

void drawOnlyOnePixel()
{
    glScissor(0, 0, 1, 1);
    glEnable(GL_SCISSOR_TEST);
}

void drawEveryPixel()
{
    glDisable(GL_SCISSOR_TEST);
}

GLint glInteger(GLenum name)
{
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

void expectNoGLError(const char* where)
{
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        ADD_FAILURE() << "GL error 0x" << std::hex << error << " at " << where;
}

void GLTest::SetUp()
{
    resetGameState();
    openTestWindow();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, FrameFramebuffer());
    glUseProgram(0);
    // Whatever the test before drew through (the scripted game's one pixel),
    // this one starts on the whole window.
    drawEveryPixel();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    expectNoGLError("set-up");
}

void GLTest::TearDown()
{
    expectNoGLError("end of test");
}
