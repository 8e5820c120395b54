#include "support/gl_test.h"

#include <SDL.h>

#include "app/game_state.h"
#include "app/startup.h"
#include "platform/input.h"
#include "platform/window.h"

void openTestWindow()
{
    if (GraphicsOpen()) return;
    SetAppTitle("Varnocle tests");
    OpenGraphics(1024, 768, 0, 60, GRAPHICS_BACKBUFFER | GRAPHICS_DEPTHBUFFER);
    InitGLExtensions();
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

std::array<std::uint8_t, 4> readPixel(int x, int y)
{
    std::array<std::uint8_t, 4> rgba{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, 768 - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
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
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glUseProgram(0);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    expectNoGLError("set-up");
}

void GLTest::TearDown()
{
    expectNoGLError("end of test");
}
