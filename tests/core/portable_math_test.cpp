// The game's own pow, exp, sine and cosine: correctly rounded on the values
// worked out independently to many more digits, the C library's special cases,
// and pinned digests of their results over the inputs the game gives them, the
// same on every build and system.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/portable_math.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

std::uint64_t bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

// Two doubles the same to the bit (so -0 is not 0).
#define EXPECT_SAME_DOUBLE(actual, expected) EXPECT_EQ(bits(actual), bits(expected)) << (actual) << " vs " << (expected)

struct PowCase {
    double x, y, expected;
};

TEST(PortableMath, PowGivesTheCorrectlyRoundedValue)
{
    // The non-exact expectations are the exact values rounded to nearest, worked
    // out to 120 digits elsewhere. The first is one where glibc rounds the other way.
    const PowCase cases[] = {
        {0x1.0044dcp-3, 40.0 / 14.0, 0x1.5995f7a0bfb9cp-9},
        {0x1.6666666666666p-1, 40.0 / 14.0, 0x1.7197a1b92c066p-2},
        {0x1.fffffep-1, 40.0 / 18.0, 0x1.fffffb8e38e64p-1},
        {0.5, 40.0 / 30.0, 0x1.965fea53d6e3dp-2},  // the ball at mid-court on level 5
        {892.0 / 1024.0, 4.0, 0x1.26cd2902p-1},    // exact: where the computer can first hit it
        {512.0 / 1024.0, 4.0, 0.0625},
        {0x1.56e1fc2f8f359p-997, 0x1.99999ap-6, 0x1.0fa33408adca6p-25},
        {0x1.f9add3739635fp-4, 0x1.0624dd2f1a9fcp-10, 0x1.feee1a0daf846p-1},
        {3.5, 41.25, 0x1.77b014fe6cab0p+74},
        {1e10, -7.5, 0x1.cf2b1970e7258p-250},
        {0.25, 0.5, 0.5},
        {-0.5, 5.0, -0.03125},  // negative bases with an integer exponent, as the rounded square's
        {-127.0 / 128.0, 5.0, -0x1.ec4f609fcp-1},
        {-3.0, 4.0, 81.0},
        {2.0, -1074.0, 0x1p-1074},
    };
    for (const PowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << "pow(" << c.x << ", " << c.y << ")");
        EXPECT_SAME_DOUBLE(portablePow(c.x, c.y), c.expected);
    }
}

TEST(PortableMath, PowKeepsTheSpecialCasesOfTheCLibrary)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const PowCase cases[] = {
        {0.0, 40.0 / 14.0, 0.0},  // the ball at x = 0: the computer only coasts
        {1.0, 40.0 / 14.0, 1.0},  // the ball at the computer's edge
        {0.0, 5.0, 0.0},         {-0.0, 5.0, -0.0},  {-0.0, 4.0, 0.0},   {0.0, -1.0, INF},  {-0.0, -1.0, -INF},
        {-0.0, -2.0, INF},       {1.0, nan, 1.0},    {nan, 0.0, 1.0},    {-1.0, INF, 1.0},  {0.5, INF, 0.0},
        {0.5, -INF, INF},        {2.0, INF, INF},    {2.0, -INF, 0.0},   {INF, 0.5, INF},   {INF, -0.5, 0.0},
        {-INF, 5.0, -INF},       {-INF, 4.0, INF},   {-INF, -5.0, -0.0}, {2.0, 1e6, INF},   {0.5, 1e6, 0.0},
        {-1.0, 5.0, -1.0},       {-1.0, 4.0, 1.0},   {-1.0, 1e300, 1.0}, {2.0, 1e301, INF}, {-2.0, 1e301, INF},
        {0.5, 1e301, 0.0},       {2.0, -1e301, 0.0},
    };
    for (const PowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "pow(" << c.x << ", " << c.y << ")");
        EXPECT_SAME_DOUBLE(portablePow(c.x, c.y), c.expected);
    }
    EXPECT_TRUE(std::isnan(portablePow(-0.5, 0.5)));  // no real root
    EXPECT_TRUE(std::isnan(portablePow(nan, 2.0)));
    EXPECT_TRUE(std::isnan(portablePow(2.0, nan)));
}

// Square roots, quotients and squares of floats are correctly rounded (or exact)
// on every IEEE machine, so pow has to give what they give, on inputs from the
// whole range of doubles.
TEST(PortableMath, PowAgreesWithTheExactOperations)
{
    std::uint64_t state = 0x243F6A8885A308D3ull;
    int differences = 0;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Any positive finite double, from subnormals to the largest.
        const double x = std::bit_cast<double>((state >> 1) % 0x7FEFFFFFFFFFFFFFull + 1);
        if (portablePow(x, 0.5) != std::sqrt(x) && ++differences < 5) ADD_FAILURE() << std::hexfloat << "sqrt " << x;
        const double y = std::bit_cast<double>(0x3FE0000000000000ull | (state >> 12));  // [0.5, 1)
        if (portablePow(y, -1.0) != 1.0 / y && ++differences < 5) ADD_FAILURE() << std::hexfloat << "1 / " << y;
        const auto f = static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(state >> 40) | 0x30000000u));
        if (portablePow(f, 2.0) != f * f && ++differences < 5) ADD_FAILURE() << std::hexfloat << f << " squared";
    }
    EXPECT_EQ(differences, 0);
}

TEST(PortableMath, ExpGivesTheCorrectlyRoundedValue)
{
    const struct {
        double x, expected;
    } cases[] = {
        {1.0, 0x1.5bf0a8b145769p+1},
        {-0x1.23456789abcdfp-13, 0x1.ffedcbfc6020fp-1},
        {700.0, 0x1.d945df4f8ec8ep+1009},
        {-700.0, 0x1.14f2b0fb9307fp-1010},
        {0x1.b7cdfd9d7bdbbp-34, 0x1.000000006df38p+0},
        {-0x1.23456789abcdep+3, 0x1.d35219873e6e0p-14},
        {0.0, 1.0},
        {710.0, INF},
        {-746.0, 0.0},
    };
    for (const auto& c : cases) EXPECT_SAME_DOUBLE(portableExp(c.x), c.expected) << std::hexfloat << c.x;
    EXPECT_TRUE(std::isnan(portableExp(std::numeric_limits<double>::quiet_NaN())));
}

TEST(PortableMath, SineAndCosineOfDegreesGiveTheCorrectlyRoundedValue)
{
    // sin and cos of fmod(degrees, 360) * pi/180 as that product is in double,
    // worked out to 120 digits elsewhere: right angles, the clock's extremes at
    // the patterns' rates (the counter wraps from one to the other), one where
    // glibc rounds the other way, and small and negative angles.
    const struct {
        double degrees, sine, cosine;
    } cases[] = {
        {0.0, 0.0, 1.0},
        {30.0, 0x1.fffffffffffffp-2, 0x1.bb67ae8584cabp-1},
        {90.0, 1.0, 0x1.1a62633145c07p-54},
        {180.0, 0x1.1a62633145c07p-53, -1.0},
        {0.1 * -2147483648.0, -0x1.fde48f5577676p-1, 0x1.733b25f02fa58p-4},
        {0.1 * 2147483647.0, 0x1.fdcfa0ad4ac91p-1, 0x1.7a5994adc50cfp-4},
        {0.15 * -2147483648.0, 0x1.97d2c4f97ac1ep-1, 0x1.358e03e1a014fp-1},
        {0.15 * 2147483647.0, -0x1.98a1e08094f97p-1, 0x1.347c6b0adb1ecp-1},
        {0x1.2d91ce8p+5, 0x1.39132f293fb77p-1, 0x1.952092fe1c458p-1},
        {1e-5, 0x1.76ce7d8722e88p-23, 0x1.fffffffffff77p-1},
        {-359.99, 0x1.6e05a676ccf62p-13, 0x1.ffffff7d2af5fp-1},
        {225.5, -0x1.6d2f29b1f2f44p-1, -0x1.66dd943f43374p-1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees");
        EXPECT_SAME_DOUBLE(sinDegrees(c.degrees), c.sine);
        EXPECT_SAME_DOUBLE(cosDegrees(c.degrees), c.cosine);
    }
    EXPECT_SAME_DOUBLE(sinDegrees(-0.0), -0.0);
    EXPECT_SAME_DOUBLE(portableSin(0x1p-30), 0x1p-30);
    EXPECT_SAME_DOUBLE(portableCos(-0x1p-30), 1.0);
    for (double outside : {INF, -INF, std::numeric_limits<double>::quiet_NaN(), 0x1p20}) {
        EXPECT_TRUE(std::isnan(portableSin(outside))) << outside;
        EXPECT_TRUE(std::isnan(portableCos(outside))) << outside;
    }
    EXPECT_TRUE(std::isnan(sinDegrees(INF)));
}

// FNV-1a over the bits of each result, in order.
struct Digest {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    void add(double v)
    {
        std::uint64_t b = bits(v);
        for (int i = 0; i < 8; ++i, b >>= 8) {
            hash ^= b & 0xFFu;
            hash *= 0x100000001b3ull;
        }
    }
};

float floatAt(std::uint32_t b)
{
    return std::bit_cast<float>(b);
}

// The results over spread-out samples of every set of inputs the game gives these
// functions. A change here is a change of the game; the Windows build must give
// the same digests.
TEST(PortableMath, ResultsOverTheGamesInputsHaveTheirPinnedDigests)
{
    Digest paddles;  // (ballX / 1024)^(40 / speed limit), levels 0 to 9
    for (int level = 0; level < 10; ++level)
        for (std::uint32_t b = 0; b <= std::bit_cast<std::uint32_t>(1024.0f); b += 0x40003)
            paddles.add(portablePow(static_cast<double>(floatAt(b)) / 1024.0, 40.0 / (10.0 + 4.0 * level)));

    Digest target;  // the level target's swings, over the whole 32-bit clock
    for (std::uint64_t t = 0; t < (1ull << 32); t += 0x10001) {
        const double ms = static_cast<std::int32_t>(static_cast<std::uint32_t>(t));
        target.add(sinDegrees(0.1 * ms));
        target.add(sinDegrees(0.15 * ms));
        target.add(cosDegrees(0.15 * ms));
    }

    Digest bolts;  // the lightning's float angles, of either sign
    for (std::uint32_t b = 0; b < std::bit_cast<std::uint32_t>(360.0f); b += 0x2001) {
        bolts.add(sinDegrees(floatAt(b)));
        bolts.add(cosDegrees(-floatAt(b)));
    }

    Digest sprites;  // the lean of the lenses' normals over its range, and the rounded square's u^5
    for (int k = 0; k <= 4096; ++k) sprites.add(portablePow(1.0 / std::sqrt(1.0 + k / 4096.0), 0.025000000372529030));
    for (int i = 0; i < 256; ++i) sprites.add(portablePow(static_cast<float>(i - 128) / 128.0f, 5.0));

    Digest sound;  // the mixer's constant-power pan and its limiter's release
    for (int pan = -127; pan <= 127; ++pan) {
        const float angle = (static_cast<float>(pan) / 127.0f + 1.0f) * 0.5f * 1.57079632679f;
        sound.add(portableCos(angle));
        sound.add(portableSin(angle));
    }
    sound.add(portableExp(-1.0f / (0.15f * 48000.0f)));

    EXPECT_EQ(paddles.hash, 0x8e78327a118e119bull) << std::hex << paddles.hash;
    EXPECT_EQ(target.hash, 0xb375522bdbb19790ull) << std::hex << target.hash;
    EXPECT_EQ(bolts.hash, 0x20a1e9879e57ddfeull) << std::hex << bolts.hash;
    EXPECT_EQ(sprites.hash, 0x486cc4bf02bf6242ull) << std::hex << sprites.hash;
    EXPECT_EQ(sound.hash, 0x899584922d5befd9ull) << std::hex << sound.hash;
}

}  // namespace

#undef EXPECT_SAME_DOUBLE
