/*
 * Answers clock reads from a set value while driven, else from the system counter.
 */
#include "platform/clock.h"

#include "platform/system.h"

namespace {
bool driven = false;
std::uint32_t drivenValue = 0;
}  // namespace

std::int32_t Milliseconds()
{
    // The cast wraps: a driven 4294967295 reads as -1.
    if (driven) return static_cast<std::int32_t>(drivenValue);
    return static_cast<std::int32_t>(SystemMilliseconds());
}

void DriveClock(std::uint32_t milliseconds)
{
    driven = true;
    drivenValue = milliseconds;
}

void ReleaseClock()
{
    // The old drivenValue stays, unread until DriveClock replaces it.
    driven = false;
}
