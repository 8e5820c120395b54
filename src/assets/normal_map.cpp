#include "assets/normal_map.h"

#include <cmath>

#include "game/game_state.h"

ImageBuffer backgroundNormalImage;

std::uint32_t encodeBackgroundNormal(float nx, float ny, float nz)
{
    // Red and green centre on 0.5 and scale by 255; blue is 32 z with no offset.
    const auto red = static_cast<std::uint32_t>(static_cast<int>((0.5 + 0.5 * nx) * 255.0));
    const auto green = static_cast<std::uint32_t>(static_cast<int>((0.5 + 0.5 * ny) * 255.0));
    const auto blue = static_cast<std::uint32_t>(static_cast<int>(32.0 * nz));
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

void createNormalMap()
{
    // Row 0 and column 0 have no upper or left neighbour and are never computed;
    // the buffer comes zeroed, so they stay transparent black.
    backgroundNormalImage = CreateImageBuffer(game.screenWidth, game.screenHeight, IMAGE_FORMAT_RGBA8, 4);
}

void fillNormalMapColumn(const std::vector<float>& heights, float px)
{
    const int width = game.screenWidth;
    const float widthF = static_cast<float>(width);
    const float height = static_cast<float>(game.screenHeight);
    const int x = static_cast<int>(px);
    for (float py = 1.0f; py < height; py += 1.0f) {
        const std::size_t i = static_cast<std::size_t>(static_cast<int>(px + py * widthF));
        const float h = heights[i];
        // Backward differences: the left and the upper neighbour against this one.
        float nx = heights[i - 1] - h;
        float ny = heights[i - width] - h;
        const float s = static_cast<float>(static_cast<double>(nx) * nx + static_cast<double>(ny) * ny);
        float nz = static_cast<float>(std::sqrt(1.0 - s));
        const double t =
            1.0 / std::sqrt(static_cast<double>(nx) * nx + static_cast<double>(ny) * ny + static_cast<double>(nz) * nz);
        nx = static_cast<float>(nx * t);
        ny = static_cast<float>(ny * t);
        nz = static_cast<float>(nz * t);
        WritePixel(backgroundNormalImage, x, static_cast<int>(py), encodeBackgroundNormal(nx, ny, nz));
    }
}

void computeNormalMap(const std::vector<float>& heights)
{
    createNormalMap();
    const float width = static_cast<float>(game.screenWidth);
    for (float px = 1.0f; px < width; px += 1.0f) fillNormalMapColumn(heights, px);
}
