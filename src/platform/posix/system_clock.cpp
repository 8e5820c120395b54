#include <time.h>

#include "platform/system.h"

std::uint32_t SystemMilliseconds()
{
    // Milliseconds since boot, like the counter the game was designed around:
    // seeding from it makes every run differ, and it wraps after 49.7 days.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}
