/*
 * Checks the generator against its arithmetic worked out separately: each step multiplies one
 * shared state by 48271 modulo 2^31 - 1, and the draws are cut from that state's bits. The state
 * outlives a test, so each one seeds first and depends on no order.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/random.h"

// Seeds that fold to 0 or to 2^31 - 1 after masking fall back to the load state.
TEST(Random, DegenerateSeedsGiveTheLoadState)
{
    // Masked to 31 bits, -1 becomes 2^31 - 1 and 0x80000000 becomes 0; from either, every later
    // product would be 0 modulo 2^31 - 1.
    for (std::int32_t seed : {0, -1, 0x7FFFFFFF, static_cast<std::int32_t>(0x80000000u)}) {
        SeedRandom(seed);
        EXPECT_EQ(RandomState(), 4660) << seed;
    }
}

// Hand-computed: 48271 * 4660 = 224942860 < 2^31 - 1, so the first step is
// that product; the second is 48271 * 224942860 mod (2^31 - 1).
TEST(Random, FirstStepsFromTheLoadState)
{
    SeedRandom(0);
    const float first = RandomFloat();
    EXPECT_EQ(RandomState(), 224942860);
    // The mask leaves 24 bits, which a float holds exactly, so no draw rounds up to 1.
    EXPECT_EQ(first, static_cast<float>(224942860 & 0x0FFFFFF0) / 268435456.0f);
    RandomFloat();
    EXPECT_EQ(RandomState(), static_cast<std::int32_t>(48271LL * 224942860LL % 2147483647LL));
}

TEST(Random, StepMatchesTheModularProductOverManySteps)
{
    SeedRandom(123456789);
    std::int64_t expected = 123456789;
    for (int i = 0; i < 100000; ++i) {
        const float f = RandomFloat();
        // The product stays below 2^47, so 64 bits hold it.
        expected = expected * 48271 % 2147483647;
        ASSERT_EQ(RandomState(), expected);
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        ASSERT_EQ(f * 16777216.0f, static_cast<float>(static_cast<int>(f * 16777216.0f)));  // multiple of 2^-24
    }
}

TEST(Random, RandomDoubleCombinesTwoSteps)
{
    SeedRandom(99);
    const std::int64_t s1 = 99LL * 48271 % 2147483647;
    const std::int64_t s2 = s1 * 48271 % 2147483647;
    // 27 bits of the first step and 26 of the second fill a double's 53 exactly.
    EXPECT_EQ(RandomDouble(), ((s1 & 0x1FFFFFFC) + (s2 & 0x1FFFFFF8) / 134217728.0) / 536870912.0);
}

TEST(Random, RandomIntCoversBothBoundsInEitherOrder)
{
    SeedRandom(7);
    bool seen[31] = {};
    for (int i = 0; i < 20000; ++i) {
        const int a = RandomInt(0, 30);
        const int b = RandomInt(30, 0);
        ASSERT_GE(a, 0);
        ASSERT_LE(a, 30);
        ASSERT_GE(b, 0);
        ASSERT_LE(b, 30);
        seen[a] = true;
    }
    for (bool s : seen) EXPECT_TRUE(s);
    EXPECT_EQ(RandomInt(5, 5), 5);
}
