// What replays cost: the bytes a minute of the soak's play takes in a replay
// file, what recording adds to a frame's reads, and what a frame costs when a
// replay is checked (every GL call made, one pixel drawn, nothing shown).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "game/delta_runs.h"
#include "game/game_state.h"
#include "app/main_loop.h"
#include "app/replay_format.h"
#include "game/replay_tape.h"
#include "app/startup.h"
#include "bench_window.h"
#include "platform/clock.h"
#include "platform/gl.h"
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
// minute of play takes, on average and at the least and most. With
// VARNOCLE_BENCH_REPLAY=FILE the replay is kept in FILE.
void BM_ReplaySizeOfTheSoaksPlay(benchmark::State& state)
{
    if (!openBenchWindow(state)) return;
    const int frames = static_cast<int>(state.range(0));
    std::vector<double> perMinute;
    std::size_t packed = 0;
    std::size_t unpacked = 0;
    double frameSeconds = 0.0;
    double leastCopySeconds = 0.0;
    double mostCopySeconds = 0.0;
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
        // What a checkpoint costs the frame loop: the tape copied for the
        // writer (the least of five copies, and the most).
        Replay replay;
        for (int copy = 0; copy < 5; ++copy) {
            const auto copying = std::chrono::steady_clock::now();
            replay = recordedReplay();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - copying).count();
            leastCopySeconds = copy == 0 ? seconds : std::min(leastCopySeconds, seconds);
            mostCopySeconds = std::max(mostCopySeconds, seconds);
        }
        packed = replayFileBytes(replay).size();
        // Kept where asked, to time the game's own --check on it.
        if (const char* keep = std::getenv("VARNOCLE_BENCH_REPLAY")) {
            replay.gameVersion = VARNOCLE_VERSION;
            std::ofstream(keep, std::ios::binary) << replayFileBytes(replay);
        }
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
    state.counters["least_checkpoint_us"] = leastCopySeconds * 1e6;
    state.counters["most_checkpoint_us"] = mostCopySeconds * 1e6;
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

// What recording adds to a frame: a typical frame's answers (three keys, the
// close request, the window, the pointer, the button twice, the clock four
// times) and the six counts appended to the tape's streams. The platform is
// asked the same with recording or without.
void BM_RecordingAFrame(benchmark::State& state)
{
    DeltaRunWriter answers[READ_KINDS];
    DeltaRunWriter counts[READ_KINDS];
    std::uint32_t clock = SOAK_CLOCK_START;
    std::uint32_t pointer = 384;
    for (auto _ : state) {
        for (int key = 0; key < 3; ++key) appendDeltaRun(answers[READ_KEY], 0);
        appendDeltaRun(answers[READ_CLOSE], 0);
        appendDeltaRun(answers[READ_OUT_OF_PLAY], 0);
        pointer = pointer * 1103515245u + 12345u;
        appendDeltaRun(answers[READ_POINTER_Y], 300 + (pointer >> 24));
        appendDeltaRun(answers[READ_BUTTON], 1);
        appendDeltaRun(answers[READ_BUTTON], 1);
        clock += 17;
        for (int read = 0; read < 4; ++read) appendDeltaRun(answers[READ_CLOCK], clock);
        for (DeltaRunWriter& count : counts) appendDeltaRun(count, 1);
    }
    std::size_t bytes = 0;
    for (const DeltaRunWriter& writer : answers) bytes += writer.bytes.size();
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_RecordingAFrame);

}  // namespace
