// Placeholder until this part of the game is built.
#include "render/primitives.h"

void drawPaddleQuad(float, float, float, int) {}
void drawSpriteQuad(float, float, float) {}
void drawGlow(float, float, float, float) {}
void drawGridBars() {}
void drawGradientBackground(Rgb, Rgb) {}
void drawLightningBolt(float, float, float, float, int) {}
