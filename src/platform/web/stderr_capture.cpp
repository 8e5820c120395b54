// The browser has no standard error to take over: what SDL and the GL
// emulation print goes to the page's console, and there is nothing to capture.
#include "platform/stderr_capture.h"

void BeginStderrCapture() {}

std::string EndStderrCapture()
{
    return {};
}
