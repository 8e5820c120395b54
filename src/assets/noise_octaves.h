// The body of fractalNoise, inline so that the height map's loop gets it with the
// lattice size and octave count as constants (the wrap becomes a cheap modulo).
#pragma once

#include <cassert>

#include "assets/noise.h"

// Lattice columns are blended from the one left of trunc(x) into trunc(x):
// c0 wraps from column 0 to the last column. Rows blend the usual way, floor(y)
// into floor(y) + 1. Every named value is a float stored before it is used
// again; the arithmetic inside one formula is double.
inline __attribute__((always_inline)) float fractalNoiseAt(float x, float y, int latticeWidth, int latticeHeight,
                                                           int lastOctave)
{
    assert(x >= 0.0f && y >= 0.0f);
    float sum = 0.0f;
    float amplitude = 1.0f;
    for (int octave = 0; octave <= lastOctave; ++octave) {
        // x and y are never negative, so truncation is floor.
        const int ix = static_cast<int>(x);
        const int iy = static_cast<int>(y);
        const float fx = x - static_cast<float>(ix);  // exact: the fraction of a float is a float
        const float sx = static_cast<float>(static_cast<double>(fx) * fx * (3.0 - 2.0 * fx));
        const float tx = static_cast<float>(1.0 - sx);
        const float fy = y - static_cast<float>(iy);
        const float sy = static_cast<float>(static_cast<double>(fy) * fy * (3.0 - 2.0 * fy));

        const int c1 = ix % latticeWidth;
        const int c0 = (ix == 0 ? latticeWidth - 1 : ix - 1) % latticeWidth;
        const int r0 = iy % latticeHeight;
        const int r1 = (iy + 1) % latticeHeight;
        const float* row0 = noiseLattice + r0 * latticeWidth;
        const float* row1 = noiseLattice + r1 * latticeWidth;

        const double top = static_cast<double>(tx) * row0[c0] + static_cast<double>(sx) * row0[c1];
        sum = static_cast<float>(sum + static_cast<double>(amplitude) * (1.0 - sy) * top);
        const double bottom = static_cast<double>(tx) * row1[c0] + static_cast<double>(sx) * row1[c1];
        sum = static_cast<float>(sum + static_cast<double>(amplitude) * sy * bottom);

        // High noise stretches the next octave a little more.
        const float g = static_cast<float>(static_cast<double>(sum) * sum * noiseWarp + 2.0);
        x = x * g;
        y = y * g;
        amplitude = amplitude * 0.5f;
    }
    sum = sum * 0.5f;
    return static_cast<float>(static_cast<double>(sum) * sum * (3.0 - 2.0 * sum));
}
