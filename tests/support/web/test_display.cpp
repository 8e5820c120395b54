// In the browser the tests draw on the test page's canvas: there is no screen
// of the tests' own to make.
#include <SDL.h>

#include "support/gl_test.h"

void useTestScreen(int, int) {}

void startTestDisplay()
{
    // The tests read back what they draw and show no frame: SDL's swap need
    // not give the page its turn. If it did, the browser would show each of
    // the scripted game's thousands of frames at the display's pace, a minute
    // and more of waiting. The page waits for the program instead.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
}

int referencePictureTolerance()
{
    // The browser draws through Emscripten's emulation on WebGL: vertex colours
    // kept in bytes, and another rasteriser. Measured here: 9 at worst.
    return 12;
}

int referenceFramePixelsAstray()
{
    // SwiftShader, measured here: 21,209 (2.7 %), all along the highlights'
    // edges. Five in a hundred.
    return 39322;
}
