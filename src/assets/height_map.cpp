#include "assets/height_map.h"

#include <cmath>

#include "app/game_state.h"
#include "assets/noise.h"
#include "assets/noise_octaves.h"
#include "assets/progress.h"

std::vector<float> heightMap;

namespace {

// The single-precision 0.03: one lattice cell spans about 33 pixels.
constexpr float NOISE_FREQUENCY = 0.03f;
constexpr int LAST_OCTAVE = 3;

}  // namespace

void createHeightMap()
{
    // The screenWidth + 1 zeros after the last pixel are never read; they keep
    // the size the landscape has always had.
    heightMap.assign(static_cast<std::size_t>(game.screenWidth) * game.screenHeight + game.screenWidth + 1, 0.0f);
}

void fillHeightMapColumn(float px)
{
    const double centreX = game.centerX;
    const double centreY = game.centerY;
    const float width = static_cast<float>(game.screenWidth);
    const float height = static_cast<float>(game.screenHeight);
    const float a = static_cast<float>((px - centreX) / centreX);
    const double aa = static_cast<double>(a) * a;
    const float x = px * NOISE_FREQUENCY;
    for (float py = 0.0f; py < height; py += 1.0f) {
        const float b = static_cast<float>((py - centreY) / centreY);
        // Flat in the middle of the screen, rising towards the edges and corners.
        const float falloff = static_cast<float>(std::pow(std::sqrt(aa + static_cast<double>(b) * b), 0.5));
        const float n = fractalNoiseAt(x, py * NOISE_FREQUENCY, NOISE_LATTICE_WIDTH, NOISE_LATTICE_HEIGHT, LAST_OCTAVE);
        heightMap[static_cast<std::size_t>(static_cast<int>(px + py * width))] = n * falloff;
    }
}

void generateHeightMap()
{
    drawNoiseParameters();
    createHeightMap();
    const float width = static_cast<float>(game.screenWidth);
    for (float px = 0.0f; px < width; px += 1.0f) {
        fillHeightMapColumn(px);
        showProgress("rendering background heightmap", px);
    }
}
