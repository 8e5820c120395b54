// Four-octave value noise over a small random lattice, whose coordinates grow a
// little faster where the noise is already high.
#pragma once

inline constexpr int NOISE_LATTICE_WIDTH = 31;
inline constexpr int NOISE_LATTICE_HEIGHT = 16;

extern float noiseLattice[NOISE_LATTICE_WIDTH * NOISE_LATTICE_HEIGHT];
extern float noiseWarp;

// Draws noiseWarp, then the lattice in index order: 497 random numbers.
void drawNoiseParameters();

// The noise at (x, y) in [0, 1), over noiseLattice read as latticeWidth columns by
// latticeHeight rows, octaves 0 to lastOctave inclusive. x and y are never negative.
float fractalNoise(float x, float y, int latticeWidth, int latticeHeight, int lastOctave);
