// Placeholder until this part of the game is built.
#include "assets/noise.h"

float noiseLattice[NOISE_LATTICE_WIDTH * NOISE_LATTICE_HEIGHT];
float noiseWarp;
void drawNoiseParameters() {}
float fractalNoise(float, float, int, int, int) { return 0.0f; }
