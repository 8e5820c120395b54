#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "assets/height_map.h"
#include "assets/noise.h"
#include "assets/normal_map.h"
#include "core/random.h"
#include "game/game_state.h"
#include "support/assets_reference.h"

namespace {

std::vector<float> flatHeights(float level)
{
    std::vector<float> heights(1024 * 768 + 1024 + 1, 0.0f);
    std::fill(heights.begin(), heights.begin() + 1024 * 768, level);
    return heights;
}

void fillNormalMap(const std::vector<float>& heights)
{
    createNormalMap();
    for (float px = 1.0f; px < 1024.0f; px += 1.0f) fillNormalMapColumn(heights, px);
}

}  // namespace

// Flat ground everywhere: every computed texel is the flat normal, and row 0 and
// column 0, which have no neighbour to difference against, stay transparent.
TEST(NormalMap, FlatGroundAndTheUncomputedEdges)
{
    fillNormalMap(flatHeights(0.37f));
    ASSERT_EQ(backgroundNormalImage.width, 1024);
    ASSERT_EQ(backgroundNormalImage.height, 768);
    ASSERT_EQ(backgroundNormalImage.pitch, 4096);
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const std::uint32_t expected = (x == 0 || y == 0) ? 0u : 0xFF7F7F20u;
            ASSERT_EQ(imageWord(backgroundNormalImage, x, y), expected) << x << ", " << y;
        }
    }
}

// Steps of 0.1 against the left and the upper neighbour: nx or ny is -0.1 on
// the high side of a step (red or green 114, blue trunc(32 sqrt(0.99)) = 31)
// and +0.1 just past it (140).
TEST(NormalMap, StepsOfOneTenth)
{
    std::vector<float> heights = flatHeights(0.0f);
    for (int y = 0; y < 768; ++y) heights[10 + y * 1024] = 0.1f;   // a ridge along column 10
    for (int x = 0; x < 1024; ++x) heights[x + 20 * 1024] = 0.1f;  // and along row 20
    fillNormalMap(heights);
    struct Case {
        int x, y;
        std::uint32_t word;
    };
    const Case cases[] = {
        {10, 5, 0xFF727F1Fu},   // left neighbour 0.1 lower
        {11, 5, 0xFF8C7F1Fu},   // left neighbour 0.1 higher
        {10, 6, 0xFF727F1Fu},   // constant down the column: ny = 0
        {50, 20, 0xFF7F721Fu},  // upper neighbour 0.1 lower
        {50, 21, 0xFF7F8C1Fu},  // upper neighbour 0.1 higher
        {10, 20, 0xFF7F7F20u},  // on both ridges: level with both neighbours
        {12, 5, 0xFF7F7F20u},
    };
    for (const Case& c : cases) EXPECT_EQ(imageWord(backgroundNormalImage, c.x, c.y), c.word) << c.x << ", " << c.y;
}

TEST(NormalMap, MatchesTheLongHandOnALandscape)
{
    for (std::int32_t seed : {31337, -1}) {
        SeedRandom(seed);
        drawNoiseParameters();
        createHeightMap();
        for (float px = 0.0f; px < 1024.0f; px += 1.0f) fillHeightMapColumn(px);
        fillNormalMap(heightMap);
        int mismatches = 0;
        for (float py = 1.0f; py < 768.0f; py += 1.0f) {
            for (float px = 1.0f; px < 1024.0f; px += 1.0f) {
                const int x = static_cast<int>(px), y = static_cast<int>(py);
                const std::uint32_t expected = reference::normalTexel(heightMap, px, py);
                if (imageWord(backgroundNormalImage, x, y) != expected && ++mismatches < 10)
                    ADD_FAILURE() << x << ", " << y << ": " << std::hex << imageWord(backgroundNormalImage, x, y)
                                  << " vs " << expected;
            }
        }
        EXPECT_EQ(mismatches, 0) << seed;
        // No height is negative and the centre is 0, so both differences there are >= 0.
        const std::uint32_t centre = imageWord(backgroundNormalImage, 512, 384);
        EXPECT_GE((centre >> 16) & 0xFF, 127u);
        EXPECT_GE((centre >> 8) & 0xFF, 127u);
    }
}
