// The sound effects computed at start-up: the same bits on every run and build,
// silent at both ends, and loud only within the headroom the mixer counts on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/sound_effects.h"
#include "audio/sound_synthesis.h"

namespace {

// FNV-1a over the float bits of every pitch step of the effect, in order.
std::uint64_t effectDigest(SoundEffect effect)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (int step = 0; step < soundPitchSteps(effect); ++step) {
        for (float sample : computeSoundEffect(effect, step)) {
            std::uint32_t bits;
            std::memcpy(&bits, &sample, sizeof bits);
            for (int byte = 0; byte < 4; ++byte) {
                hash ^= (bits >> (8 * byte)) & 0xFFu;
                hash *= 0x100000001b3ull;
            }
        }
    }
    return hash;
}

struct EffectCase {
    SoundEffect effect;
    const char* name;
    std::uint64_t digest;
    float peak;  // the level the effect is made at
};

const EffectCase EFFECTS[] = {
    {SOUND_PLAYER_HIT, "player hit", 0xd7bf517c9c35aa7aull, 0.30f},
    {SOUND_BOOSTED_HIT, "boosted hit", 0x81f0a341138674d6ull, 0.36f},
    {SOUND_CPU_HIT, "computer hit", 0x4aea5bb982c9eedeull, 0.26f},
    {SOUND_WALL_BOUNCE, "wall bounce", 0x4c45a54015fb0160ull, 0.14f},
    {SOUND_SERVE, "serve", 0xa66122ff1978bd4bull, 0.18f},
    {SOUND_POINT_WON, "point won", 0x74795cf2596461e7ull, 0.28f},
    {SOUND_POINT_LOST, "point lost", 0xa97414024ae276dcull, 0.22f},
    {SOUND_LEVEL_UP, "level up", 0x1a2369a75faf6deeull, 0.32f},
    {SOUND_GAME_RESET, "game reset", 0x33fe43532738bf8ull, 0.28f},
    {SOUND_LIGHTNING, "lightning", 0x651b06ee7c0125aeull, 0.20f},
    {SOUND_BONUS, "bonus", 0x8a76769608c17debull, 0.30f},
};
static_assert(std::size(EFFECTS) == SOUND_EFFECT_COUNT);

TEST(SoundSynthesisTest, EveryEffectHasItsPinnedBits)
{
    // A change of an effect's sound is a change of its digest here, made on
    // purpose; a change of build, compiler or library must never be one.
    for (const EffectCase& c : EFFECTS)
        EXPECT_EQ(effectDigest(c.effect), c.digest) << c.name << ": 0x" << std::hex << effectDigest(c.effect);
}

TEST(SoundSynthesisTest, EveryEffectStartsAndEndsAtSilenceWithoutAStep)
{
    for (const EffectCase& c : EFFECTS) {
        for (int step = 0; step < soundPitchSteps(c.effect); ++step) {
            const std::vector<float> samples = computeSoundEffect(c.effect, step);
            ASSERT_GT(samples.size(), 4800u) << c.name;  // at least a tenth of a second
            EXPECT_EQ(samples.front(), 0.0f) << c.name << " step " << step;
            EXPECT_EQ(samples.back(), 0.0f) << c.name << " step " << step;
            // A click is a step: over the first and last quarter millisecond the
            // sound stays within an eighth of its peak (a 659 Hz note cut in
            // would be at 86 % of it by then).
            for (int i = 0; i < 12; ++i) {
                EXPECT_LT(std::fabs(samples[i]), 0.13f * c.peak) << c.name << " sample " << i;
                EXPECT_LT(std::fabs(samples[samples.size() - 1 - i]), 0.13f * c.peak)
                    << c.name << " from the end " << i;
            }
            float largest = 0.0f;
            for (float s : samples) largest = std::max(largest, std::fabs(s));
            EXPECT_FLOAT_EQ(largest, c.peak) << c.name << " step " << step;
        }
    }
}

TEST(SoundSynthesisTest, PlayerHitsClimbWithTheRallyAndStopAtTheTop)
{
    // The strike's note, from the first upward zero crossings after the attack:
    // each step of the rally higher than the last.
    const auto period = [](const std::vector<float>& samples) {
        std::vector<int> crossings;
        for (int i = 200; i < 4000; ++i)
            if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) crossings.push_back(i);
        return static_cast<double>(crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
    };
    double previous = 1e9;
    for (int step = 0; step < SOUND_PITCH_STEPS; ++step) {
        const double now = period(computeSoundEffect(SOUND_PLAYER_HIT, step));
        EXPECT_LT(now, previous) << "step " << step;
        previous = now;
    }
    EXPECT_EQ(computeSoundEffect(SOUND_PLAYER_HIT, 200), computeSoundEffect(SOUND_PLAYER_HIT, SOUND_PITCH_STEPS - 1));
    EXPECT_EQ(computeSoundEffect(SOUND_CPU_HIT, 5), computeSoundEffect(SOUND_CPU_HIT, 0));
}

TEST(SoundSynthesisTest, TheBankHoldsWhatIsComputed)
{
    EXPECT_TRUE(soundClip(SOUND_BONUS, 0).empty());  // nothing before start-up
    generateSoundEffects();
    for (const EffectCase& c : EFFECTS) EXPECT_EQ(soundClip(c.effect, 3), computeSoundEffect(c.effect, 3)) << c.name;
}

TEST(SoundSynthesisTest, OwnSineAndExpAgreeWithTheLibrary)
{
    // Not the same bits (that is their point), but the same functions.
    for (double turns = -3.0; turns <= 3.0; turns += 0.0137)
        EXPECT_NEAR(synthSine(turns), std::sin(2.0 * 3.14159265358979323846 * turns), 1e-12) << turns;
    for (double x = -30.0; x <= 5.0; x += 0.173) EXPECT_NEAR(synthExp(x) / std::exp(x), 1.0, 1e-13) << x;
    EXPECT_EQ(synthSine(0.0), 0.0);
}

}  // namespace
