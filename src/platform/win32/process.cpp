#include "platform/process.h"

#include <windows.h>
// After windows.h, which it needs.
#include <timeapi.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool handleMissing(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

UINT consoleCodePage = 0;  // the console's own, given back at exit

void restoreTimerPeriod()
{
    timeEndPeriod(1);
}

void restoreConsoleCodePage()
{
    SetConsoleOutputCP(consoleCodePage);
}

}  // namespace

void StartProcess()
{
    // A windowed program started from a console gets no standard handles; one
    // whose output is redirected (a pipe, a file) keeps where it goes.
    const bool outMissing = handleMissing(STD_OUTPUT_HANDLE);
    const bool errorMissing = handleMissing(STD_ERROR_HANDLE);
    if ((outMissing || errorMissing) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (outMissing) std::freopen("CONOUT$", "w", stdout);
        if (errorMissing) std::freopen("CONOUT$", "w", stderr);
        // The game's text is UTF-8 (a profile folder's name in --records); the
        // console is the player's, and gets its own code page back.
        consoleCodePage = GetConsoleOutputCP();
        if (consoleCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) std::atexit(restoreConsoleCodePage);
    }
    timeBeginPeriod(1);
    std::atexit(restoreTimerPeriod);
}

bool ProcessRunsThreads()
{
    return true;
}
