// In the browser the tests draw on the test page's canvas: there is no screen
// of the tests' own to make.
#include "support/gl_test.h"

void useTestScreen(int, int) {}

void startTestDisplay() {}

int referencePictureTolerance()
{
    // The browser draws through Emscripten's emulation on WebGL: vertex colours
    // kept in bytes, and another rasteriser. Measured here: 9 at worst.
    return 12;
}
