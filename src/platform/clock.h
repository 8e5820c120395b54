// The millisecond clock.
#pragma once

#include <cstdint>

// The system's millisecond counter since boot, 32 bits, wrapping.
std::int32_t Milliseconds();

// Tests drive the clock: while driven, Milliseconds returns exactly the value set
// here. ReleaseClock returns to the system counter.
void DriveClock(std::uint32_t milliseconds);
void ReleaseClock();
