// The three layers of every frame: the scene into the off-screen target, then on
// the window a plain copy of it under the full-screen glass pass, then (from the
// level target) the lenses.
#pragma once

// Clears the window and the target, binds the target and draws the gradient and
// the lattice. The target stays bound through the simulation step.
void beginScenePass();

// Paddles, power marker, ball and glow rings into the target; then unbinds it.
void finishScenePass();

// The plain copy and the glass pass on the window; leaves the glass program in use.
void drawGlassPasses();

// Back to the fixed-function pipeline with an opaque white colour, for the HUD.
void endGlassComposition();
