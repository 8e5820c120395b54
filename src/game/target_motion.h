// Where the level target (a glass lens moving in one of seven patterns) and the
// pattern's extra lens stand this frame.
#pragma once

// The patterns the levels take in turn: level % LEVEL_PATTERNS.
inline constexpr int LEVEL_PATTERNS = 7;

struct TargetPosition {
    float x;
    float y;
};

// The glass lenses of sprite A this frame: the pattern's extra lens (if any)
// first, then the target, all of half-size `halfSize`.
struct LensPlacement {
    int count = 0;
    TargetPosition centres[2] = {};
    float halfSize = 0.0f;
};

// The clock's reading (taped) times a rate in degrees a millisecond: the
// angle of whatever turns with real time (the patterns, the lightning).
double clockDegrees(double degreesPerMillisecond);

// Works out where this frame's lenses go, reading the clock as the pattern
// does, and caps the target's size in pattern 6. Once a frame, before the glass
// pass: the glass leaves out what the lenses hide, and the lenses are drawn
// there later in the frame.
LensPlacement placeLevelTarget();

// The target itself: the last lens of the placement.
TargetPosition targetOf(const LensPlacement& placement);
