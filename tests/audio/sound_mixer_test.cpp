// The mixer on its own, without a device: it places, sums and limits the
// effects, mutes at once, and never lets a sample reach full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/sound_effects.h"
#include "audio/sound_mixer.h"
#include "audio/sound_queue.h"

namespace {

class SoundMixerTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite()
    {
        generateSoundEffects();
    }
    void SetUp() override
    {
        SoundEvent stale;
        while (popSoundEvent(stale)) {
        }
        setMixerMuted(false);
        resetMixer();
    }
    // `frames` stereo frames mixed in the device's 512-frame buffers.
    static std::vector<std::int16_t> mix(int frames)
    {
        std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames));
        for (int done = 0; done < frames; done += 512) mixSound(out.data() + 2 * done, std::min(512, frames - done));
        return out;
    }
    static int loudest(const std::vector<std::int16_t>& samples, std::size_t from = 0)
    {
        int most = 0;
        for (std::size_t i = from; i < samples.size(); ++i) most = std::max(most, std::abs(int{samples[i]}));
        return most;
    }
};

TEST_F(SoundMixerTest, OneEffectPassesUnchangedAndEquallyLoudInTheMiddle)
{
    ASSERT_TRUE(pushSoundEvent({SOUND_LEVEL_UP, 0, 0}));
    const std::vector<float>& clip = soundClip(SOUND_LEVEL_UP, 0);
    const std::vector<std::int16_t> out = mix(static_cast<int>(clip.size()) + 512);
    // Constant power: cos 45° on each side; below the limiter, nothing bent.
    const float middle = std::cos(0.785398163f);
    for (std::size_t i = 0; i < clip.size(); ++i) {
        const long expected = std::lrint(clip[i] * middle * 32767.0f);
        ASSERT_LE(std::abs(out[2 * i] - expected), 1) << "frame " << i;
        ASSERT_EQ(out[2 * i], out[2 * i + 1]) << "frame " << i;
    }
    EXPECT_EQ(loudest(out, 2 * clip.size()), 0);  // and then silence
}

TEST_F(SoundMixerTest, PanPlacesTheEffect)
{
    struct Case {
        std::int8_t pan;
        bool leftLouder;
    };
    for (const Case c : {Case{-95, true}, Case{95, false}}) {
        SetUp();
        pushSoundEvent({SOUND_PLAYER_HIT, 0, c.pan});
        const std::vector<std::int16_t> out = mix(4800);
        int left = 0, right = 0;
        for (std::size_t i = 0; i < out.size(); i += 2) {
            left = std::max(left, std::abs(int{out[i]}));
            right = std::max(right, std::abs(int{out[i + 1]}));
        }
        EXPECT_EQ(left > 2 * right, c.leftLouder) << "pan " << int{c.pan} << ": " << left << " / " << right;
        EXPECT_EQ(right > 2 * left, !c.leftLouder) << "pan " << int{c.pan} << ": " << left << " / " << right;
    }
}

TEST_F(SoundMixerTest, AnyPileOfEffectsAtOnceNeverClips)
{
    // Every effect at every pitch at both sides at once, more than there are
    // voices; then the loudest effect sixteen times over in step, the worst
    // sum there is.
    std::vector<SoundEvent> everything;
    for (int effect = 0; effect < SOUND_EFFECT_COUNT; ++effect)
        for (int step = 0; step < soundPitchSteps(static_cast<SoundEffect>(effect)); ++step)
            for (std::int8_t pan : {std::int8_t{-127}, std::int8_t{127}})
                everything.push_back({static_cast<std::uint8_t>(effect), static_cast<std::uint8_t>(step), pan});
    std::vector<SoundEvent> inStep(MIXER_VOICES, SoundEvent{SOUND_BOOSTED_HIT, SOUND_PITCH_STEPS - 1, 0});
    for (const std::vector<SoundEvent>* pile : {&everything, &inStep}) {
        SetUp();
        for (std::size_t i = 0; i < pile->size(); i += SOUND_QUEUE_SIZE) {
            for (std::size_t j = i; j < std::min(pile->size(), i + SOUND_QUEUE_SIZE); ++j)
                ASSERT_TRUE(pushSoundEvent((*pile)[j]));
            mix(512);
        }
        const std::vector<std::int16_t> out = mix(48000);
        EXPECT_LT(loudest(out), 32767);
        // Held at the limiter's level, not crushed far below it.
        EXPECT_GT(loudest(out), static_cast<int>(0.6f * MIXER_LIMIT * 32767.0f));
    }
}

TEST_F(SoundMixerTest, MuteSilencesAtOnceAndDropsWhatComesMeanwhile)
{
    pushSoundEvent({SOUND_GAME_RESET, 0, 0});
    const std::vector<std::int16_t> before = mix(2048);
    ASSERT_GT(loudest(before), 1000);

    setMixerMuted(true);
    pushSoundEvent({SOUND_POINT_WON, 0, 0});
    const std::vector<std::int16_t> muted = mix(48000);
    // A fade of 10 ms, then nothing at all, the new effect included.
    EXPECT_GT(loudest(muted), 0);
    EXPECT_EQ(loudest(muted, 2 * MIXER_MUTE_FADE), 0);

    // Unmuted, the cut effect does not come back; the next one sounds.
    setMixerMuted(false);
    EXPECT_EQ(loudest(mix(4800)), 0);
    pushSoundEvent({SOUND_POINT_WON, 0, 0});
    EXPECT_GT(loudest(mix(4800)), 1000);
}

TEST_F(SoundMixerTest, AFullQueueDropsInsteadOfWaiting)
{
    for (int i = 0; i < SOUND_QUEUE_SIZE; ++i)
        ASSERT_TRUE(pushSoundEvent({SOUND_WALL_BOUNCE, static_cast<std::uint8_t>(i), 0})) << i;
    EXPECT_FALSE(pushSoundEvent({SOUND_BONUS, 0, 0}));
    SoundEvent event;
    for (int i = 0; i < SOUND_QUEUE_SIZE; ++i) {
        ASSERT_TRUE(popSoundEvent(event));
        EXPECT_EQ(event.pitchStep, i);  // oldest first
    }
    EXPECT_FALSE(popSoundEvent(event));
    EXPECT_TRUE(pushSoundEvent({SOUND_BONUS, 0, 0}));
}

}  // namespace
