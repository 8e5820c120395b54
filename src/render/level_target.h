// The level target (a glass lens moving in one of seven patterns) and the bonus
// effect (lightning, then a marker the ball collects).
#pragma once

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

// Works out where this frame's lenses go, reading the clock as the pattern
// does (and capping the size in pattern 6); drawLevelTarget later in the frame
// draws them there. The glass pass uses it to leave out what the lenses hide.
LensPlacement placeLevelTarget();

// Forgets a placement no drawLevelTarget took up: a new frame places afresh.
void forgetLevelTargetPlacement();

// Draws the target (and the pattern's extra lens) through the glass program and
// returns where the target stands this frame: where placeLevelTarget put it
// earlier in the frame, or placed now.
TargetPosition drawLevelTarget();

// Starts, draws and advances the bonus effect at the target's position.
void updateBonusEffect(float targetX, float targetY);
