/*
 * Opens one window on first request and hands it to later benchmarks as it stands, and reads a CPU
 * clock whose differences give a cost.
 */
#include "bench_window.h"

#include <cstdlib>
#include <ctime>

#include "app/startup.h"
#include "platform/window.h"

bool openBenchWindow(benchmark::State& state)
{
    // Later callers skip the setup below, so a changed frame cap stays changed.
    if (GraphicsOpen()) return true;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError("no display: set DISPLAY to measure presentation");
        return false;
    }
    SetAppTitle("Varnocle benchmark");
    OpenGraphics(1024, 768, 0, 60, GRAPHICS_BACKBUFFER | GRAPHICS_DEPTHBUFFER);
    InitGLExtensions();
    applyFixedGLState();
    SetFrameRateCap(0);
    return true;
}

double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    // 2 s and 500000 ns give 2000.5.
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}
