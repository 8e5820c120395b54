#include "assets/height_map.h"

#include <cmath>

#include "assets/noise.h"
#include "assets/noise_octaves.h"
#include "game/game_state.h"

std::vector<float> heightMap;

namespace {

// The single-precision 0.03: one lattice cell spans about 33 pixels.
constexpr float NOISE_FREQUENCY = 0.03f;
constexpr int LAST_OCTAVE = 3;

// What every column shares for a row: the falloff's vertical term and the first
// octave's row blend, which depend on py alone. Start-up computes 786,432
// heights, so these are worked out once per row rather than once per pixel.
struct RowTerms {
    double bSquared;  // b^2, b = (py - centerY) / centerY as a float
    float y;          // py * 0.03, the first octave's y
    float sy;         // smoothed fraction of y
    int r0, r1;       // the two lattice rows blended
};
std::vector<RowTerms> rowTerms;

void prepareRowTerms()
{
    const double centreY = game.centerY;
    rowTerms.resize(static_cast<std::size_t>(game.screenHeight));
    std::size_t row = 0;
    for (float py = 0.0f; py < static_cast<float>(game.screenHeight); py += 1.0f, ++row) {
        RowTerms& t = rowTerms[row];
        const float b = static_cast<float>((py - centreY) / centreY);
        t.bSquared = static_cast<double>(b) * b;
        t.y = py * NOISE_FREQUENCY;
        const int iy = static_cast<int>(t.y);
        const float fy = t.y - static_cast<float>(iy);
        t.sy = static_cast<float>(static_cast<double>(fy) * fy * (3.0 - 2.0 * fy));
        t.r0 = iy % NOISE_LATTICE_HEIGHT;
        t.r1 = (iy + 1) % NOISE_LATTICE_HEIGHT;
    }
}

// Four pixels of a column at a time. Each lane does exactly the float and
// double operations of fractalNoise, in the same order; the vectors only let
// the processor work on four independent pixels at once.
// Everything here is internal to this file and inlined, so the AVX calling
// convention GCC warns about for 32-byte vectors never meets other code. GCC
// reports it at the end of the file, hence no pop.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float Floats4 __attribute__((vector_size(16)));
typedef double Doubles4 __attribute__((vector_size(32)));
typedef int Ints4 __attribute__((vector_size(16)));

inline Doubles4 widen(Floats4 v)
{
    return __builtin_convertvector(v, Doubles4);
}

inline Floats4 narrow(Doubles4 v)
{
    return __builtin_convertvector(v, Floats4);
}

// The smoothstep weight of a fraction, s = f^2 (3 - 2 f).
inline Floats4 smooth(Floats4 f)
{
    const Doubles4 d = widen(f);
    return narrow(d * d * (3.0 - 2.0 * d));
}

// The octaves after the first, carrying on from the first octave's sum exactly
// as fractalNoise does, then the final shaping.
inline Floats4 finishNoise(Floats4 x, Floats4 y, Floats4 sum)
{
    constexpr unsigned W = NOISE_LATTICE_WIDTH;
    constexpr unsigned H = NOISE_LATTICE_HEIGHT;
    const double warp = noiseWarp;
    double amplitude = 0.5;
    for (int octave = 1; octave <= LAST_OCTAVE; ++octave) {
        // x and y are never negative, so truncation is floor.
        const Ints4 ix = __builtin_convertvector(x, Ints4);
        const Ints4 iy = __builtin_convertvector(y, Ints4);
        const Floats4 sx = smooth(x - __builtin_convertvector(ix, Floats4));
        const Floats4 tx = narrow(1.0 - widen(sx));
        const Floats4 sy = smooth(y - __builtin_convertvector(iy, Floats4));
        const float* rows0[4];
        const float* rows1[4];
        unsigned left[4], right[4];
        for (int lane = 0; lane < 4; ++lane) {
            const unsigned column = static_cast<unsigned>(ix[lane]);
            const unsigned row = static_cast<unsigned>(iy[lane]);
            right[lane] = column % W;
            left[lane] = (column + (W - 1)) % W;  // the column to the left, wrapping
            rows0[lane] = noiseLattice + (row % H) * W;
            rows1[lane] = noiseLattice + ((row + 1) % H) * W;
        }
        const Doubles4 l00 = {rows0[0][left[0]], rows0[1][left[1]], rows0[2][left[2]], rows0[3][left[3]]};
        const Doubles4 l10 = {rows0[0][right[0]], rows0[1][right[1]], rows0[2][right[2]], rows0[3][right[3]]};
        const Doubles4 l01 = {rows1[0][left[0]], rows1[1][left[1]], rows1[2][left[2]], rows1[3][left[3]]};
        const Doubles4 l11 = {rows1[0][right[0]], rows1[1][right[1]], rows1[2][right[2]], rows1[3][right[3]]};
        const Doubles4 txd = widen(tx), sxd = widen(sx), syd = widen(sy);
        sum = narrow(widen(sum) + amplitude * (1.0 - syd) * (txd * l00 + sxd * l10));
        sum = narrow(widen(sum) + amplitude * syd * (txd * l01 + sxd * l11));
        // High noise stretches the next octave a little more.
        const Doubles4 s = widen(sum);
        const Floats4 g = narrow(s * s * warp + 2.0);
        x = x * g;
        y = y * g;
        amplitude = amplitude * 0.5;
    }
    sum = sum * 0.5f;
    const Doubles4 s = widen(sum);
    return narrow(s * s * (3.0 - 2.0 * s));
}

}  // namespace

void createHeightMap()
{
    // The screenWidth + 1 zeros after the last pixel are never read; they keep
    // the size the landscape has always had.
    heightMap.assign(static_cast<std::size_t>(game.screenWidth) * game.screenHeight + game.screenWidth + 1, 0.0f);
    prepareRowTerms();
}

void fillHeightMapColumn(float px)
{
    constexpr int W = NOISE_LATTICE_WIDTH;
    const double centreX = game.centerX;
    const float a = static_cast<float>((px - centreX) / centreX);
    const double aa = static_cast<double>(a) * a;

    // The first octave's x is the same all down the column, and so is its blend
    // of two lattice columns on each lattice row.
    const float x = px * NOISE_FREQUENCY;
    const int ix = static_cast<int>(x);
    const float fx = x - static_cast<float>(ix);
    const float sx = static_cast<float>(static_cast<double>(fx) * fx * (3.0 - 2.0 * fx));
    const float tx = static_cast<float>(1.0 - sx);
    const int c1 = ix % W;
    const int c0 = (ix + W - 1) % W;
    double blend[NOISE_LATTICE_HEIGHT];
    for (int r = 0; r < NOISE_LATTICE_HEIGHT; ++r)
        blend[r] =
            static_cast<double>(tx) * noiseLattice[c0 + r * W] + static_cast<double>(sx) * noiseLattice[c1 + r * W];

    float* column = heightMap.data() + static_cast<int>(px);
    const std::size_t stride = static_cast<std::size_t>(game.screenWidth);
    const std::size_t rows = rowTerms.size();
    const double warp = noiseWarp;
    std::size_t row = 0;
    for (; row < rows; row += 4) {
        Floats4 falloff, y, sum;
        for (int lane = 0; lane < 4; ++lane) {
            // Past the last row the lanes repeat it; those results are dropped.
            const RowTerms& t = rowTerms[row + lane < rows ? row + lane : rows - 1];
            // Flat in the middle of the screen, rising towards the edges and
            // corners: (sqrt(a^2 + b^2))^0.5. Two square roots give the float
            // that pow gives over the whole screen (a test checks every pixel).
            falloff[lane] = static_cast<float>(std::sqrt(std::sqrt(aa + t.bSquared)));
            // The first octave, amplitude 1, from a sum of 0.
            const float first = static_cast<float>((1.0 - t.sy) * blend[t.r0]);
            sum[lane] = static_cast<float>(first + static_cast<double>(t.sy) * blend[t.r1]);
            y[lane] = t.y;
        }
        const Doubles4 s = widen(sum);
        const Floats4 g = narrow(s * s * warp + 2.0);
        const Floats4 n = finishNoise(x * g, y * g, sum) * falloff;
        for (int lane = 0; lane < 4 && row + lane < rows; ++lane) column[(row + lane) * stride] = n[lane];
    }
}

void computeHeightMap()
{
    drawNoiseParameters();
    createHeightMap();
    const float width = static_cast<float>(game.screenWidth);
    for (float px = 0.0f; px < width; px += 1.0f) fillHeightMapColumn(px);
}
