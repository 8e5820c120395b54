// What sound costs: the effects computed at start-up, beside the textures the
// player already waits for, and the mixer's share of a core while it plays.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "audio/sound_effects.h"
#include "audio/sound_mixer.h"
#include "audio/sound_queue.h"

namespace {

// Every effect at every pitch step, as start-up computes them.
void BM_SoundEffects(benchmark::State& state)
{
    for (auto _ : state) {
        generateSoundEffects();
        benchmark::DoNotOptimize(soundClip(SOUND_BONUS, 0).data());
    }
}
BENCHMARK(BM_SoundEffects)->Unit(benchmark::kMillisecond);

// Four long effects playing at once for 0.9 s of sound (the shortest of them
// lasts that long), mixed in the device's 512-frame buffers. The counter
// "audio_s_per_cpu_s" is how many seconds of sound one second of a core mixes;
// its inverse is the mixer's share of a core while four effects play.
void BM_MixFourEffects(benchmark::State& state)
{
    generateSoundEffects();
    constexpr int FRAMES = 43200;
    constexpr int BUFFER = 512;
    std::vector<std::int16_t> buffer(2 * BUFFER);
    const SoundEffect four[] = {SOUND_LEVEL_UP, SOUND_GAME_RESET, SOUND_BONUS, SOUND_POINT_WON};
    for (auto _ : state) {
        state.PauseTiming();
        resetMixer();
        std::int8_t pan = -90;
        for (SoundEffect effect : four) {
            pushSoundEvent({effect, 0, pan});
            pan = static_cast<std::int8_t>(pan + 60);
        }
        state.ResumeTiming();
        for (int done = 0; done < FRAMES; done += BUFFER) {
            mixSound(buffer.data(), BUFFER);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.counters["audio_s_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(FRAMES) / 48000.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MixFourEffects)->Unit(benchmark::kMicrosecond);

// The same buffers with nothing playing: the floor of the device's thread.
void BM_MixSilence(benchmark::State& state)
{
    resetMixer();
    std::vector<std::int16_t> buffer(2 * 512);
    for (auto _ : state) {
        mixSound(buffer.data(), 512);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_MixSilence)->Unit(benchmark::kMicrosecond);

}  // namespace
