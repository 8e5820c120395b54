// The immediate-mode shapes most of the game is drawn with. Each is one
// glBegin/glEnd block and touches no GL state but the current colour or texture
// coordinate: the caller sets texturing, program, target and blending.
#pragma once

#include "game/game_state.h"

// A quad fading from transparent light blue at centreX - halfWidth to opaque
// white at centreX + halfWidth; a negative halfWidth turns it round.
void drawPaddleQuad(float centreX, float centreY, float halfHeight, int halfWidth);

// A square with texture coordinates (0,0) at its top-left to (1,1) bottom-right.
void drawSpriteQuad(float centreX, float centreY, float halfSize);

// A blue-cyan square whose alpha falls from 1 at the centre to 0 on the rim.
void drawGlow(float centreX, float centreY, float halfSize, float intensity);

// 8 vertical and 6 horizontal 64-pixel bars on a 128-pixel pitch.
void drawGridBars();

// A full-screen quad shading from top at y = 0 to bottom at the screen's foot.
void drawGradientBackground(Rgb top, Rgb bottom);

// A jagged four-segment line from (x1, y1) to (x2, y2); takes three random numbers.
void drawLightningBolt(float x1, float y1, float x2, float y2, int jitter);
