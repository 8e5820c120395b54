#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "assets/height_map.h"
#include "assets/noise.h"
#include "assets/noise_octaves.h"
#include "core/random.h"
#include "game/game_state.h"
#include "support/assets_reference.h"

namespace {

// The first octave alone, fed the octave's sum, as fractalNoise finishes it.
float finishedSum(float sum)
{
    const float half = sum * 0.5f;
    return static_cast<float>(static_cast<double>(half) * half * (3.0 - 2.0 * half));
}

void fillLattice(float (*value)(int column, int row))
{
    for (int r = 0; r < NOISE_LATTICE_HEIGHT; ++r)
        for (int c = 0; c < NOISE_LATTICE_WIDTH; ++c) noiseLattice[c + r * NOISE_LATTICE_WIDTH] = value(c, r);
}

float columnValue(int c)
{
    return static_cast<float>(c + 1) / 32.0f;
}

float rowValue(int r)
{
    return static_cast<float>(r + 1) / 32.0f;
}

}  // namespace

// With every lattice value v the sum before halving is 0.9375 v whatever the
// coordinates, so the noise is (0.9375 v)^2 (3 - 1.875 v).
TEST(FractalNoise, ConstantLatticeGivesTheClosedForm)
{
    for (float v : {0.0f, 0.25f, 0.5f, 0.9f}) {
        std::fill(std::begin(noiseLattice), std::end(noiseLattice), v);
        for (float warp : {0.0f, 0.05f, 0.0999f}) {
            noiseWarp = warp;
            const double expected = (0.9375 * v) * (0.9375 * v) * (3.0 - 1.875 * v);
            for (float x : {0.0f, 0.4f, 17.3f, 30.99f, 250.0f})
                for (float y : {0.0f, 7.7f, 15.5f, 100.25f})
                    EXPECT_NEAR(fractalNoise(x, y, 31, 16, 3), expected, 1e-6) << v << " " << x << " " << y;
        }
    }
    std::fill(std::begin(noiseLattice), std::end(noiseLattice), 0.5f);
    EXPECT_NEAR(fractalNoise(3.3f, 4.4f, 31, 16, 3), 0.4532f, 0.00005f);
}

// The first octave blends from the column left of trunc(x) into trunc(x),
// wrapping below column 0, and from row floor(y) into the next, wrapping below
// the last row.
TEST(FractalNoise, FirstOctaveWrapsColumnsAndRows)
{
    noiseWarp = 0.05f;
    struct Case {
        float x, y, sum;
    };
    fillLattice([](int c, int) { return columnValue(c); });
    const Case columns[] = {
        {0.0f, 0.0f, columnValue(30)},                                 // x = 0 reads column 30 alone
        {0.5f, 0.0f, 0.5f * columnValue(30) + 0.5f * columnValue(0)},  // column 30 into column 0
        {1.0f, 0.0f, columnValue(0)},                                  // x = 1 reads column 0 alone
        {1.5f, 0.0f, 0.5f * columnValue(0) + 0.5f * columnValue(1)},
        {31.0f, 0.0f, columnValue(30)},  // trunc(x) = 31 is column 0, and its left neighbour column 30
        {31.5f, 0.0f, 0.5f * columnValue(30) + 0.5f * columnValue(0)},
        {45.5f, 9.0f, 0.5f * columnValue(13) + 0.5f * columnValue(14)},
    };
    for (const Case& c : columns) EXPECT_EQ(fractalNoise(c.x, c.y, 31, 16, 0), finishedSum(c.sum)) << c.x;

    fillLattice([](int, int r) { return rowValue(r); });
    const Case rows[] = {
        {3.0f, 0.5f, 0.5f * rowValue(0) + 0.5f * rowValue(1)},
        {3.0f, 15.0f, rowValue(15)},
        {3.0f, 15.5f, 0.5f * rowValue(15) + 0.5f * rowValue(0)},  // row 15 into row 0
        {3.0f, 16.0f, rowValue(0)},
        {3.0f, 31.5f, 0.5f * rowValue(15) + 0.5f * rowValue(0)},
    };
    for (const Case& c : rows) EXPECT_EQ(fractalNoise(c.x, c.y, 31, 16, 0), finishedSum(c.sum)) << c.y;
}

TEST(FractalNoise, AgreesWithTheLongHandOverManyPoints)
{
    SeedRandom(20240607);
    drawNoiseParameters();
    for (int i = 0; i < 20000; ++i) {
        const float x = RandomFloat() * 40.0f;
        const float y = RandomFloat() * 40.0f;
        ASSERT_EQ(fractalNoise(x, y, 31, 16, 3), reference::fractalNoise(x, y, 31, 16, 3)) << x << " " << y;
        ASSERT_EQ(fractalNoise(x, y, 7, 5, 5), reference::fractalNoise(x, y, 7, 5, 5)) << x << " " << y;
    }
}

TEST(NoiseParameters, WarpIsDrawnBeforeTheLattice)
{
    SeedRandom(99);
    const float warp = RandomFloat() * 0.1f;
    float lattice[NOISE_LATTICE_WIDTH * NOISE_LATTICE_HEIGHT];
    for (float& value : lattice) value = RandomFloat();
    const std::int32_t after = RandomState();

    SeedRandom(99);
    drawNoiseParameters();
    EXPECT_EQ(noiseWarp, warp);
    EXPECT_EQ(std::memcmp(noiseLattice, lattice, sizeof lattice), 0);
    EXPECT_EQ(RandomState(), after);  // exactly 497 draws
}

namespace {

std::vector<float> heightMapForSeed(std::int32_t seed)
{
    SeedRandom(seed);
    drawNoiseParameters();
    createHeightMap();
    for (float px = 0.0f; px < 1024.0f; px += 1.0f) fillHeightMapColumn(px);
    return heightMap;
}

}  // namespace

// Every pixel of the whole landscape, for seeds that include the fallback state.
TEST(HeightMap, MatchesTheLongHandToTheBit)
{
    for (std::int32_t seed : {1, 0, 123456789, -5}) {
        const std::vector<float> heights = heightMapForSeed(seed);
        const std::vector<float> expected = reference::heightMap();
        ASSERT_EQ(heights.size(), 787457u);
        EXPECT_EQ(std::memcmp(heights.data(), expected.data(), heights.size() * sizeof(float)), 0) << seed;
    }
}

TEST(HeightMap, FlatCentreBoundedHeightsAndUntouchedTail)
{
    const std::vector<float> heights = heightMapForSeed(4242);
    EXPECT_EQ(heights[512 + 384 * 1024], 0.0f);
    for (std::size_t i = 1024 * 768; i < heights.size(); ++i) ASSERT_EQ(heights[i], 0.0f) << i;
    const auto [low, high] = std::minmax_element(heights.begin(), heights.begin() + 1024 * 768);
    EXPECT_GE(*low, 0.0f);
    EXPECT_LT(*high, 1.176f);
    EXPECT_GT(*high, 0.1f);  // a landscape, not a plain
}

TEST(HeightMap, SameSeedSameLandscape)
{
    const std::vector<float> first = heightMapForSeed(777);
    const float warp = noiseWarp;
    const std::vector<float> second = heightMapForSeed(777);
    EXPECT_EQ(noiseWarp, warp);
    EXPECT_EQ(first, second);
    EXPECT_NE(heightMapForSeed(778), first);
}

// The height map takes the falloff's fourth root as two square roots, which is
// only sound if that gives the float pow(sqrt(a^2 + b^2), 0.5) gives, for every
// pixel of the screen. Checked here over the whole screen, this is the proof.
TEST(HeightMap, FalloffRootsAgreeWithPowOverTheScreen)
{
    int differences = 0;
    for (float px = 0.0f; px < 1024.0f; px += 1.0f) {
        const float a = static_cast<float>((px - 512.0) / 512.0);
        for (float py = 0.0f; py < 768.0f; py += 1.0f) {
            const float b = static_cast<float>((py - 384.0) / 384.0);
            const double q = std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b);
            if (static_cast<float>(std::pow(q, 0.5)) != static_cast<float>(std::sqrt(q))) ++differences;
        }
    }
    EXPECT_EQ(differences, 0);
}
