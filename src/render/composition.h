// The three layers of every frame: the scene into the off-screen target, then on
// the window a plain copy of it under the full-screen glass pass, then (from the
// level target) the lenses.
#pragma once

#include "game/target_motion.h"

// Clears the window and the target, binds the target and draws the gradient and
// the lattice (copied from a cache kept per pair of tints where the GL can copy
// images). The target stays bound through the simulation step.
void beginScenePass();

// Paddles, power marker, ball and glow rings into the target; then unbinds it.
void finishScenePass();

// The plain copy and the glass pass on the window; leaves the glass program in
// use. Both draw only where they can show: the copy where the glass's alpha can
// fall short of 1, the glass where no lens of this frame (drawn later by
// drawLevelTarget) will replace it outright.
void drawGlassPasses(const LensPlacement& lenses);

// Back to the fixed-function pipeline with an opaque white colour, for the HUD.
void endGlassComposition();
