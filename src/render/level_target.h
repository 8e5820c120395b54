// The level target's lenses and the bonus effect (lightning, then a marker the
// ball collects), drawn through the glass program. Where they stand and when a
// stage begins or ends are the rules' (game/target_motion.h, game/bonus.h).
#pragma once

#include "game/target_motion.h"

// Draws the target (and the pattern's extra lens) where this frame's placement
// put them.
void drawLevelTarget(const LensPlacement& placement);

// The gathering lightning at the target: a bluish lens growing from nothing
// and a ring of bolts (which draw from the generator and read the clock).
void drawBonusLightning(float x, float y);

// The marker waiting at the target for the ball.
void drawBonusMarker(float x, float y);
