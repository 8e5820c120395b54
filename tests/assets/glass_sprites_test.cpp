#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "assets/glass_sprites.h"
#include "support/assets_reference.h"

namespace {

// The lens texel written the long way, every named value a float stored before
// it is used again and every power a call of pow; the generator has to agree
// with it on every texel.
std::uint32_t referenceTexel(int x, int y, bool roundedSquare)
{
    const float u = static_cast<float>(x - 128) / 128.0f;
    const float v = static_cast<float>(y - 128) / 128.0f;
    float X = roundedSquare ? static_cast<float>(std::pow(u, 5.0)) : u;
    float Y = roundedSquare ? static_cast<float>(std::pow(v, 5.0)) : v;
    float Z = 1.0f;
    int alpha = 0;
    const float d = static_cast<float>(std::pow(X, 2.0) + std::pow(Y, 2.0));
    if (d != 0.0f && d <= 1.0f) {
        Z = static_cast<float>(1.0 - std::sqrt(1.0 - d));
        const float r = static_cast<float>(std::sqrt(static_cast<double>(d)));
        const float b = static_cast<float>(std::pow(1.0 - r, 0.5));
        alpha = static_cast<int>(512.0 * std::pow(b, 2.0) * (3.0 - 2.0 * b));
        if (alpha > 255) alpha = 255;
        const float s = static_cast<float>(
            std::pow(1.0 / std::sqrt(std::pow(X, 2.0) + std::pow(Y, 2.0) + std::pow(Z, 2.0)), 0.02500000037252903));
        X = X * s;
        Y = Y * s;
    }
    if (d == 0.0f) alpha = 255;
    const int red = static_cast<int>(128.0 + 127.0 * X);
    const int green = static_cast<int>(128.0 + 127.0 * Y);
    const int blue = static_cast<int>(256.0 * Z);
    return static_cast<std::uint32_t>(alpha << 24 | red << 16 | green << 8 | blue);
}

struct WorkedTexel {
    int x, y;
    bool roundedSquare;
    std::uint32_t word;
};

}  // namespace

TEST(GlassSprites, WorkedTexels)
{
    generateGlassSprites();
    const WorkedTexel cases[] = {
        {128, 128, false, 0xFF808100u}, {128, 128, true, 0xFF808100u},  // centre: blue 256 spills into green
        {0, 0, false, 0x00010100u},     {0, 0, true, 0x00010100u},      // corner, outside
        {128, 0, false, 0x00800300u},   {128, 0, true, 0x00800300u},    // on the outline, d = 1
        {200, 128, false, 0xFFC8802Cu}, {64, 64, false, 0xFF40404Au},
        {255, 128, false, 0x0BFD80E0u},  // near the rim, alpha 11
        {200, 128, true, 0xFF878000u},   // the rounded square's flat middle
    };
    for (const WorkedTexel& c : cases) {
        const ImageBuffer& image = c.roundedSquare ? spriteImageB : spriteImageA;
        EXPECT_EQ(imageWord(image, c.x, c.y), c.word)
            << std::hex << "sprite " << (c.roundedSquare ? 'B' : 'A') << std::dec << " (" << c.x << ", " << c.y << ")";
        EXPECT_EQ(glassSpriteTexel(c.x, c.y, c.roundedSquare), c.word);
    }
}

TEST(GlassSprites, EveryTexelMatchesTheLongHand)
{
    generateGlassSprites();
    ASSERT_EQ(spriteImageA.width, 256);
    ASSERT_EQ(spriteImageA.height, 256);
    ASSERT_EQ(spriteImageB.width, 256);
    ASSERT_EQ(spriteImageB.pitch, 1024);
    int mismatches = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // The blue overflow lands in green and the word's own byte order is
            // what WritePixel splits, so the image holds the word's low 32 bits.
            const std::uint32_t a = referenceTexel(x, y, false);
            const std::uint32_t b = referenceTexel(x, y, true);
            if (imageWord(spriteImageA, x, y) != a && ++mismatches < 10)
                ADD_FAILURE() << "A (" << x << ", " << y << ") " << std::hex << imageWord(spriteImageA, x, y) << " vs "
                              << a;
            if (imageWord(spriteImageB, x, y) != b && ++mismatches < 10)
                ADD_FAILURE() << "B (" << x << ", " << y << ") " << std::hex << imageWord(spriteImageB, x, y) << " vs "
                              << b;
        }
    }
    EXPECT_EQ(mismatches, 0);
}
