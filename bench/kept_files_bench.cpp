// What keeping the player's files costs: the look at the game's state after
// each frame (on the frame loop), and a whole save of the records (on the
// writer thread: lock, read, merge, write, sync, rename, sync the folder).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/game_state.h"
#include "app/kept_files.h"
#include "app/records.h"

namespace {

void BM_RecordsWatchPerFrame(benchmark::State& state)
{
    resetGameState();
    Records kept;
    kept.highestLevel = 5;
    startRecordsWatch(kept);
    game.serveCountdown = 16;
    for (auto _ : state) {
        game.ballPulse = game.ballPulse * 0.6f + 0.1f;
        benchmark::DoNotOptimize(watchFrameForRecords());
    }
}
BENCHMARK(BM_RecordsWatchPerFrame);

// On the disk of the temporary folder ($TMPDIR), with its real syncs.
void BM_SaveRecords(benchmark::State& state)
{
    std::string folder = (std::filesystem::temp_directory_path() / "varnocle-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    setenv("XDG_STATE_HOME", folder.c_str(), 1);
    Records bests;
    bests.highestLevel = 12;
    Records merged;
    for (auto _ : state) benchmark::DoNotOptimize(saveRecords(bests, 1, 3, merged));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
