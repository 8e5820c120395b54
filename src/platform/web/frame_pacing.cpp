// Frames in the browser are paced by the page's animation frames: the loop
// waits for the next one (the browser shows what was drawn in between), so it
// runs at the display's refresh and stops while the tab is hidden, never
// spinning. On a display faster than the game's rate a frame waits for as many
// refreshes as keep the game at its rate on average, as the desktop's schedule
// does, so the game's speed is the same on every display.
#include <emscripten.h>

#include "platform/frame_limiter.h"

namespace {

// Blocks the game's loop (through Asyncify) until the page's next animation
// frame, and gives its time in milliseconds.
// JavaScript, which clang-format would take for C++.
// clang-format off
EM_ASYNC_JS(double, nextAnimationFrame, (), { return await new Promise(resolve => requestAnimationFrame(resolve)); });
// clang-format on

double deadline = 0.0;
bool scheduled = false;

// Refreshes arrive with a little jitter: one that comes this early still
// counts as on time.
constexpr double EARLY_MARGIN_MS = 2.0;

}  // namespace

void paceFrame(int framesPerSecond)
{
    // Unpaced (the tests): SDL's swap has given the browser its turn.
    if (framesPerSecond <= 0) return;
    const double period = 1000.0 / framesPerSecond;
    double now = nextAnimationFrame();
    if (!scheduled || now > deadline + period) {
        // First frame, or more than a whole frame late (a hidden tab, a stall):
        // start a new schedule from here rather than racing to catch up.
        deadline = now + period;
        scheduled = true;
        return;
    }
    while (now < deadline - EARLY_MARGIN_MS) now = nextAnimationFrame();
    deadline += period;
}

void resetFramePacing()
{
    scheduled = false;
}
