#include "audio/sound_mixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "audio/sound_effects.h"
#include "core/portable_math.h"
#include "audio/sound_queue.h"

namespace {

constexpr float HALF_PI = 1.57079632679f;
// The sum is worked in chunks of this many frames, on the stack of no one.
constexpr int CHUNK = 256;
// The limiter's gain may fall from 1 to 0 in this many samples (under 1 ms):
// fast enough to catch an onset, slow enough not to click.
constexpr float LIMIT_ATTACK_STEP = 1.0f / 32.0f;
// And it recovers with a time constant of 150 ms.
const float LIMIT_RELEASE = 1.0f - static_cast<float>(portableExp(-1.0f / (0.15f * 48000.0f)));
// Above the knee the soft clip bends the rare overshoot of the limiter's
// attack towards full scale without ever reaching it.
constexpr float KNEE = MIXER_LIMIT;
constexpr float MUTE_STEP = 1.0f / MIXER_MUTE_FADE;

struct Voice {
    const float* samples;
    int length;
    int position;
    float left, right;
};

Voice voices[MIXER_VOICES];
int voiceCount = 0;
std::atomic<bool> mutedWanted{false};
float muteGain = 1.0f;
float limiterGain = 1.0f;
float sumLeft[CHUNK];
float sumRight[CHUNK];

void startVoice(const SoundEvent& event)
{
    if (event.effect >= SOUND_EFFECT_COUNT) return;
    const std::vector<float>& clip = soundClip(static_cast<SoundEffect>(event.effect), event.pitchStep);
    if (clip.empty()) return;
    Voice* voice = &voices[0];
    if (voiceCount < MIXER_VOICES) {
        voice = &voices[voiceCount++];
    } else {
        // The one with least left to play has mostly faded already.
        for (Voice& v : voices)
            if (v.length - v.position < voice->length - voice->position) voice = &v;
    }
    // Constant power: an effect is as loud in the middle as at either side.
    const float angle = (static_cast<float>(event.pan) / 127.0f + 1.0f) * 0.5f * HALF_PI;
    *voice = {clip.data(), static_cast<int>(clip.size()), 0, static_cast<float>(portableCos(angle)),
              static_cast<float>(portableSin(angle))};
}

float softClip(float x)
{
    const float size = std::fabs(x);
    if (size <= KNEE) return x;
    // u / (1 + u) meets the line at the knee with the same slope and only
    // approaches 1 as u grows without bound.
    const float u = (size - KNEE) / (1.0f - KNEE);
    const float bent = KNEE + (1.0f - KNEE) * u / (1.0f + u);
    return x < 0.0f ? -bent : bent;
}

void mixChunk(std::int16_t* out, int frames, bool muted)
{
    std::fill_n(sumLeft, frames, 0.0f);
    std::fill_n(sumRight, frames, 0.0f);
    for (int v = 0; v < voiceCount;) {
        Voice& voice = voices[v];
        const int count = std::min(frames, voice.length - voice.position);
        const float* samples = voice.samples + voice.position;
        for (int i = 0; i < count; ++i) {
            sumLeft[i] += samples[i] * voice.left;
            sumRight[i] += samples[i] * voice.right;
        }
        voice.position += count;
        if (voice.position >= voice.length) {
            voice = voices[--voiceCount];
        } else {
            ++v;
        }
    }

    // The whole chunk is summed before any of it goes out, so the limiter sees
    // its loudest sample ahead of time.
    float peak = 0.0f;
    for (int i = 0; i < frames; ++i) peak = std::max({peak, std::fabs(sumLeft[i]), std::fabs(sumRight[i])});
    const float wanted = peak > MIXER_LIMIT ? MIXER_LIMIT / peak : 1.0f;
    const float muteGoal = muted ? 0.0f : 1.0f;
    for (int i = 0; i < frames; ++i) {
        if (wanted < limiterGain) {
            limiterGain = std::max(wanted, limiterGain - LIMIT_ATTACK_STEP);
        } else {
            limiterGain += (wanted - limiterGain) * LIMIT_RELEASE;
        }
        if (muteGain < muteGoal) muteGain = std::min(muteGoal, muteGain + MUTE_STEP);
        if (muteGain > muteGoal) muteGain = std::max(muteGoal, muteGain - MUTE_STEP);
        const float left = softClip(sumLeft[i] * limiterGain) * muteGain;
        const float right = softClip(sumRight[i] * limiterGain) * muteGain;
        out[2 * i] = static_cast<std::int16_t>(std::lrint(left * 32767.0f));
        out[2 * i + 1] = static_cast<std::int16_t>(std::lrint(right * 32767.0f));
    }
    // Faded out: what was playing is cut, so unmuting starts from silence.
    if (muted && muteGain == 0.0f) voiceCount = 0;
}

}  // namespace

void resetMixer()
{
    voiceCount = 0;
    muteGain = mutedWanted.load(std::memory_order_relaxed) ? 0.0f : 1.0f;
    limiterGain = 1.0f;
}

void setMixerMuted(bool muted)
{
    mutedWanted.store(muted, std::memory_order_relaxed);
}

void mixSound(std::int16_t* out, int frames)
{
    const bool muted = mutedWanted.load(std::memory_order_relaxed);
    // Events start at the beginning of the buffer: a frame of the game lasts
    // longer than a buffer, so finer timing would tell the ear nothing.
    SoundEvent event;
    while (popSoundEvent(event))
        if (!muted) startVoice(event);
    for (int done = 0; done < frames; done += CHUNK) {
        const int count = std::min(CHUNK, frames - done);
        mixChunk(out + 2 * done, count, muted);
    }
}
