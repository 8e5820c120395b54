// The level target (a glass lens moving in one of seven patterns) and the bonus
// effect (lightning, then a marker the ball collects).
#pragma once

struct TargetPosition {
    float x;
    float y;
};

// Draws the target (and the pattern's extra lens) through the glass program and
// returns where the target stands this frame.
TargetPosition drawLevelTarget();

// Starts, draws and advances the bonus effect at the target's position.
void updateBonusEffect(float targetX, float targetY);
