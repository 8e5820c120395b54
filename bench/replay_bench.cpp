// What replays cost: the bytes a minute of the soak's play takes in a replay
// file, what recording adds to a frame's reads, and what a frame costs when a
// replay is checked (every GL call made, one pixel drawn, nothing shown).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "app/game_state.h"
#include "app/main_loop.h"
#include "app/replay_format.h"
#include "app/replay_tape.h"
#include "app/startup.h"
#include "bench_window.h"
#include "platform/clock.h"
#include "platform/gl.h"
#include "platform/input.h"
#include "platform/window.h"
#include "support/input_events.h"
#include "support/soak_player.h"

namespace {

constexpr int FRAMES_PER_MINUTE = 3600;

// The game from the soak's seed in the bench window, nothing shown.
void startSoaksGame(std::int32_t (*seed)())
{
    resetGameState();
    DriveClock(SOAK_CLOCK_START);
    glActiveTexture(GL_TEXTURE0);
    computeGameFromSeed(seed());
    acceptOnlyInjectedInput();
    ShowFrames(false);
}

// The soak's play, recorded: the file's size after every minute, packed and
// as deltas and run lengths before packing. The counters give the bytes a
// minute of play takes, on average and at the least and most.
void BM_ReplaySizeOfTheSoaksPlay(benchmark::State& state)
{
    if (!openBenchWindow(state)) return;
    const int frames = static_cast<int>(state.range(0));
    std::vector<double> perMinute;
    std::size_t packed = 0;
    std::size_t unpacked = 0;
    double frameSeconds = 0.0;
    for (auto _ : state) {
        startTapeRecording();
        startSoaksGame(tapedSeed);
        SoakPlayer player;
        std::uint32_t clock = SOAK_CLOCK_START;
        std::size_t before = replayFileBytes(recordedReplay()).size();
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < frames; ++frame) {
            playSoakFrame(player, frame);
            runFrame();
            DriveClock(clock = soakClockAfter(clock, frame));
            if ((frame + 1) % FRAMES_PER_MINUTE != 0) continue;
            const std::size_t now = replayFileBytes(recordedReplay()).size();
            perMinute.push_back(static_cast<double>(now - before));
            before = now;
        }
        frameSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
        const Replay replay = recordedReplay();
        packed = replayFileBytes(replay).size();
        for (const auto& stream : replay.streams) unpacked += stream.size();
        stopTape();
    }
    ShowFrames(true);
    ReleaseClock();
    const double minutes = static_cast<double>(frames) / FRAMES_PER_MINUTE;
    state.counters["bytes_per_minute"] = static_cast<double>(packed) / minutes;
    state.counters["unpacked_bytes_per_minute"] = static_cast<double>(unpacked) / minutes;
    if (!perMinute.empty()) {
        state.counters["least_minute"] = *std::min_element(perMinute.begin(), perMinute.end());
        state.counters["most_minute"] = *std::max_element(perMinute.begin(), perMinute.end());
    }
    state.counters["ms_per_frame"] = frameSeconds * 1e3;
}
// A round of the soak's moods: three minutes casual, four climbing, seven marathon.
BENCHMARK(BM_ReplaySizeOfTheSoaksPlay)->Arg(FRAMES_PER_ROUND)->Iterations(1)->Unit(benchmark::kSecond);

// A frame of --check: a minute of the soak's play recorded, then played back
// from the tape with nothing shown. The wall time of the frames alone.
void BM_CheckedFrame(benchmark::State& state)
{
    if (!openBenchWindow(state)) return;
    startTapeRecording();
    startSoaksGame(tapedSeed);
    SoakPlayer player;
    std::uint32_t clock = SOAK_CLOCK_START;
    for (int frame = 0; frame < FRAMES_PER_MINUTE; ++frame) {
        playSoakFrame(player, frame);
        runFrame();
        DriveClock(clock = soakClockAfter(clock, frame));
    }
    const Replay replay = recordedReplay();
    stopTape();
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        startTapePlayback(replay);
        startSoaksGame(tapedSeed);
        state.ResumeTiming();
        while (tapePlaying()) runFrame();
        glFinish();
        frames += playedFrames();
        if (!tapeDifference().empty()) state.SkipWithError("the replay did not match");
        stopTape();
    }
    ShowFrames(true);
    ReleaseClock();
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_CheckedFrame)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

// The reads of a typical frame (keys, close request, window, pointer, button
// twice, the clock four times) with and without recording: what the tape adds.
void BM_FrameReads(benchmark::State& state)
{
    if (!openBenchWindow(state)) return;
    const bool recording = state.range(0) != 0;
    if (recording) startTapeRecording();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tapedKeyHit(KEY_ESCAPE));
        benchmark::DoNotOptimize(tapedTerminateRequested());
        benchmark::DoNotOptimize(tapedKeyHit('P'));
        benchmark::DoNotOptimize(tapedWindowOutOfPlay());
        benchmark::DoNotOptimize(tapedMouseY());
        benchmark::DoNotOptimize(tapedMouseButtonDown(1));
        for (int read = 0; read < 4; ++read) benchmark::DoNotOptimize(tapedMilliseconds());
        benchmark::DoNotOptimize(tapedKeyHit('A'));
        if (recording) endTapeFrame(true);
    }
    stopTape();
}
BENCHMARK(BM_FrameReads)->Arg(0)->Arg(1);

}  // namespace
