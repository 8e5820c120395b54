#include "assets/noise.h"

#include "assets/noise_octaves.h"
#include "core/random.h"

float noiseLattice[NOISE_LATTICE_WIDTH * NOISE_LATTICE_HEIGHT];
float noiseWarp;

void drawNoiseParameters()
{
    // The warp comes first: a run is reproduced from its seed only in this order.
    noiseWarp = RandomFloat() * 0.1f;
    for (float& value : noiseLattice) value = RandomFloat();
}

float fractalNoise(float x, float y, int latticeWidth, int latticeHeight, int lastOctave)
{
    return fractalNoiseAt(x, y, latticeWidth, latticeHeight, lastOctave);
}
