// On Windows the tests draw on the desktop they were started on (under Wine,
// on the X server that the Windows tests start for themselves): there is no
// screen of the tests' own to make.
#include "support/gl_test.h"

void useTestScreen(int, int) {}

void startTestDisplay() {}

int referencePictureTolerance()
{
    // Wine draws with the same Mesa as the Linux tests.
    return 6;
}

int referenceFramePixelsAstray()
{
    // As on Linux: one in a hundred.
    return 7864;
}
