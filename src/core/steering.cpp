#include "core/steering.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// A quick tap (a frame or two) nudges the paddle a pixel or two, a press of a
// tenth of a second about ten: fine placing without overshoot. Full speed
// comes after the 11 frames of the ramp (0.18 s, 87 pixels).
constexpr int RAMP_PIXELS[RAMP_FRAMES] = {1, 1, 2, 3, 4, 6, 8, 11, 14, 17, 20};

// Crosses the 768 rows in 35 frames (0.58 s at 60 frames a second); from a
// standstill, ramp included, a held key takes 42 frames (0.7 s).
constexpr int STEADY_PIXELS = 22;

// Worn sticks rest up to a fifth of the way out; a quarter of the travel keeps
// such a stick from creeping the paddle along.
constexpr int STICK_DEAD_ZONE = 8000;
constexpr int STICK_FULL = 32767;

constexpr int TRIGGER_PRESSED = STICK_FULL / 3;

}  // namespace

int heldDirectionStep(int framesHeld)
{
    if (framesHeld < 1) return 0;
    return (framesHeld <= RAMP_FRAMES ? RAMP_PIXELS[framesHeld - 1] : STEADY_PIXELS) * SUBPIXELS;
}

bool stickOutsideDeadZone(int axis)
{
    return std::abs(axis) > STICK_DEAD_ZONE;
}

int stickStep(int axis)
{
    if (!stickOutsideDeadZone(axis)) return 0;
    // Past the dead zone the speed grows with the square of the deflection:
    // half-way out tracks a slow ball at a quarter of full speed, fully out
    // matches a held key.
    const std::int64_t beyond = std::min(std::abs(axis), STICK_FULL) - STICK_DEAD_ZONE;
    const std::int64_t range = STICK_FULL - STICK_DEAD_ZONE;
    const auto step = static_cast<int>(STEADY_PIXELS * SUBPIXELS * beyond * beyond / (range * range));
    return axis < 0 ? -step : step;
}

bool triggerPressed(int axis)
{
    return axis > TRIGGER_PRESSED;
}
