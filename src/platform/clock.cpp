#include "platform/clock.h"

#include <time.h>

namespace {
bool driven = false;
std::uint32_t drivenValue = 0;
}  // namespace

std::int32_t Milliseconds()
{
    if (driven) return static_cast<std::int32_t>(drivenValue);
    // Milliseconds since boot, like the counter the game was designed around:
    // seeding from it makes every run differ, and it wraps after 49.7 days.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

void DriveClock(std::uint32_t milliseconds)
{
    driven = true;
    drivenValue = milliseconds;
}

void ReleaseClock()
{
    driven = false;
}
