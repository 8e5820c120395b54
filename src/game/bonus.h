// The bonus: seven hits in one rally gather lightning on the level target,
// then a marker stands there until the ball collects it, which bends the
// ball's path with gravity. Each stage is drawn (render/level_target.h) before
// the rule that ends it, in the same frame.
#pragma once

// Starts the lightning at the target once the rally has earned it.
void startBonusWhenEarned(float targetX);

// Where one bolt of the lightning's ring points: spoke degrees, plus a random
// 0..30 and the clock's turn, once for its x (as a sine) and once for its y (as
// a cosine). Two random draws and two clock reads, in that order; what they
// give goes into the drawing's digest (game/replay_tape.h).
struct BoltAngles {
    float sinAlpha;
    float cosBeta;
};
BoltAngles bonusBoltAngles(float spoke);

// The lightning fades a step; the marker follows once it has nearly gone.
void fadeBonusLightning();

// The ball collects a marker standing at the target when it is over it.
void collectBonusMarker(float targetX, float targetY);
