#include "platform/frame_limiter.h"

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point nextFrameDue{};
bool scheduled = false;

// Sleeping is accurate to somewhat under a millisecond here; the rest is spun.
constexpr auto SPIN_MARGIN = std::chrono::microseconds(700);

}  // namespace

void paceFrame(int framesPerSecond)
{
    if (framesPerSecond <= 0) return;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond));
    const auto now = Clock::now();
    if (!scheduled || now > nextFrameDue + period) {
        // First frame, or more than a whole frame late (a stall, a debugger):
        // start a new schedule from here rather than racing to catch up.
        nextFrameDue = now + period;
        scheduled = true;
        return;
    }
    if (now < nextFrameDue) {
        if (nextFrameDue - now > SPIN_MARGIN) std::this_thread::sleep_until(nextFrameDue - SPIN_MARGIN);
        while (Clock::now() < nextFrameDue) std::this_thread::yield();
    }
    nextFrameDue += period;
}

void resetFramePacing()
{
    scheduled = false;
}
