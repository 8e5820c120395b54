// The browser: SDL's Emscripten driver draws on the page's canvas through a
// WebGL 2 context, the only kind that holds the game's scene textures (WebGL 1
// samples a mirrored texture of 1024 x 768 as black). A failure is shown on
// the page, in place of the canvas, as well as on the console.
#include <SDL.h>
#include <emscripten.h>

#include "platform/system.h"
#include "platform/web/page.h"
#include "platform/window.h"

namespace {

// The page's own function (tools/web/index.html) puts the message where the
// canvas was.
// JavaScript, which clang-format would take for C++.
// clang-format off
EM_JS(void, showMessageOnPage, (const char* message), {
    if (typeof Module.showFailure === 'function') Module.showFailure(UTF8ToString(message));
});
// clang-format on

}  // namespace

void StartVideo()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) FatalError("cannot draw on the page: %s", SDL_GetError());
    // OpenGL ES 3.0 is what SDL asks the browser for as WebGL 2; Emscripten's
    // emulation puts the desktop's fixed-function GL on top of it.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    WatchPage();
    WatchFileArrivals();
}

void WatchDisplay(SDL_Window*) {}

void CheckDisplayConnection() {}

void ShowFatalMessage(const std::string& message)
{
    showMessageOnPage(message.c_str());
}

// The browser composes the page on its own schedule: nothing to ask, nothing
// to wait for here (frame pacing waits for the page's next animation frame).
void AskDisplayForNextFrame() {}

bool DisplayTakesFrame()
{
    return true;
}

bool OpenDisplaylessContext(std::string& fault)
{
    fault = "the browser draws only on the page's canvas";
    return false;
}

void CloseDisplaylessContext() {}

bool EscapePauses()
{
    // The page cannot be closed by the game; Escape pauses, as P does.
    return true;
}
