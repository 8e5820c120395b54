// Cost of the game's own per-frame arithmetic, without drawing: the simulation
// step with the ball in open play, and the tint roll of a level-up.
#include <benchmark/benchmark.h>

#include "game/ball.h"
#include "game/game_state.h"
#include "game/level_flow.h"
#include "game/paddles.h"
#include "core/random.h"

namespace {

void BM_SimulationStepOpenPlay(benchmark::State& state)
{
    resetGameState();
    SeedRandom(1);
    for (auto _ : state) {
        // Kept in mid-field so that no paddle hit (which draws) happens.
        game.serveCountdown = 16;
        game.ballX = 512.0f;
        game.ballY = 384.0f;
        game.ballVX = -10.0f;
        game.ballVY = 1.5f;
        updateCpuPaddle();
        updateBall();
        updateLevelGrowth();
        benchmark::DoNotOptimize(game);
    }
}
BENCHMARK(BM_SimulationStepOpenPlay);

void BM_RollNewTints(benchmark::State& state)
{
    SeedRandom(1);
    for (auto _ : state) {
        rollNewTints();
        benchmark::DoNotOptimize(game.tintA);
        benchmark::DoNotOptimize(game.tintB);
    }
}
BENCHMARK(BM_RollNewTints);

}  // namespace
