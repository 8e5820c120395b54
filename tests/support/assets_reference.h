// The landscape generators written the long way, straight from their
// definitions: std::floor and std::pow wherever the definition has a floor or a
// power, every named value a float stored before its next use. The game's
// generators are tuned for start-up time and must agree with these to the bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "assets/noise.h"
#include "core/image_buffer.h"

namespace reference {

inline float fractalNoise(float x, float y, int W, int H, int last)
{
    float sum = 0.0f;
    float amplitude = 1.0f;
    for (int k = 0; k <= last; ++k) {
        const float fx = static_cast<float>(x - std::floor(x));
        const float sx = static_cast<float>(std::pow(fx, 2.0) * (3.0 - 2.0 * fx));
        const float tx = static_cast<float>(1.0 - sx);
        const float fy = static_cast<float>(y - std::floor(y));
        const float sy = static_cast<float>(std::pow(fy, 2.0) * (3.0 - 2.0 * fy));
        int c1 = static_cast<int>(x);
        int c0 = c1 != 0 ? static_cast<int>(x - 1.0) : static_cast<int>(static_cast<double>(x) + W - 1.0);
        c0 = c0 % W;
        c1 = c1 % W;
        const int r0 = static_cast<int>(std::floor(y)) % H;
        const int r1 = static_cast<int>(std::floor(y + 1.0)) % H;
        auto L = [&](int c, int r) { return static_cast<double>(noiseLattice[c + r * W]); };
        sum = static_cast<float>(sum + amplitude * (1.0 - sy) * (tx * L(c0, r0) + sx * L(c1, r0)));
        sum = static_cast<float>(sum + amplitude * static_cast<double>(sy) * (tx * L(c0, r1) + sx * L(c1, r1)));
        const float g = static_cast<float>(std::pow(sum, 2.0) * noiseWarp + 2.0);
        x = x * g;
        y = y * g;
        amplitude = amplitude * 0.5f;
    }
    sum = sum * 0.5f;
    return static_cast<float>(std::pow(sum, 2.0) * (3.0 - 2.0 * sum));
}

// heights[x + y * 1024] for the 1024 x 768 screen with its centre at (512, 384),
// from the current lattice and warp.
inline std::vector<float> heightMap()
{
    std::vector<float> heights(1024 * 768 + 1024 + 1, 0.0f);
    for (float px = 0.0f; px < 1024.0f; px += 1.0f) {
        for (float py = 0.0f; py < 768.0f; py += 1.0f) {
            const float a = static_cast<float>((px - 512.0) / 512.0);
            const float b = static_cast<float>((py - 384.0) / 384.0);
            const float falloff = static_cast<float>(std::pow(std::sqrt(std::pow(a, 2.0) + std::pow(b, 2.0)), 0.5));
            const float n = fractalNoise(px * 0.03f, py * 0.03f, 31, 16, 3);
            heights[static_cast<std::size_t>(px + py * 1024.0)] = n * falloff;
        }
    }
    return heights;
}

// The normal map's word at (px, py), 1 <= px < 1024, 1 <= py < 768.
inline std::uint32_t normalTexel(const std::vector<float>& heights, float px, float py)
{
    const std::size_t i = static_cast<std::size_t>(px + py * 1024.0);
    const float h = heights[i];
    float nx = static_cast<float>(heights[i - 1] - static_cast<double>(h));
    float ny = static_cast<float>(heights[i - 1024] - static_cast<double>(h));
    const float s = static_cast<float>(std::pow(nx, 2.0) + std::pow(ny, 2.0));
    float nz = static_cast<float>(std::sqrt(1.0 - s));
    const double t = 1.0 / std::sqrt(std::pow(nx, 2.0) + std::pow(ny, 2.0) + std::pow(nz, 2.0));
    nx = static_cast<float>(nx * t);
    ny = static_cast<float>(ny * t);
    nz = static_cast<float>(nz * t);
    const int red = static_cast<int>((0.5 + 0.5 * nx) * 255.0);
    const int green = static_cast<int>((0.5 + 0.5 * ny) * 255.0);
    const int blue = static_cast<int>(32.0 * nz);
    return 0xFF000000u | static_cast<std::uint32_t>(red << 16 | green << 8 | blue);
}

}  // namespace reference

// The texel at (x, y) of an RGBA image as the word 0xAARRGGBB.
inline std::uint32_t imageWord(const ImageBuffer& image, int x, int y)
{
    const std::uint8_t* p = image.pixels.data() + static_cast<std::size_t>(y) * image.pitch + 4 * x;
    return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[0]) << 16 |
           static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}
