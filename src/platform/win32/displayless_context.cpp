// Windows has no OpenGL without a window (WGL makes its contexts for a
// window's device context): a replay checked there draws in a hidden window.
#include "platform/system.h"

bool OpenDisplaylessContext(std::string& fault)
{
    fault = "Windows makes OpenGL contexts for windows only";
    return false;
}

void CloseDisplaylessContext() {}
