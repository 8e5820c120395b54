// Start-up cost of the procedural textures, which the player waits through.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "game/game_state.h"
#include "app/startup.h"
#include "assets/glass_sprites.h"
#include "assets/height_map.h"
#include "assets/noise.h"
#include "assets/normal_map.h"
#include "render/progress.h"
#include "bench_window.h"
#include "platform/gl.h"
#include "core/random.h"
#include "platform/window.h"

namespace {

void computeSeededHeightMap(std::int32_t seed)
{
    SeedRandom(seed);
    computeHeightMap();
}

void BM_GlassSprites(benchmark::State& state)
{
    for (auto _ : state) {
        generateGlassSprites();
        benchmark::DoNotOptimize(spriteImageA.pixels.data());
        benchmark::DoNotOptimize(spriteImageB.pixels.data());
    }
}
BENCHMARK(BM_GlassSprites)->Unit(benchmark::kMillisecond);

// The random draws and every column, without the progress frames.
void BM_HeightMap(benchmark::State& state)
{
    std::int32_t seed = 1;
    for (auto _ : state) {
        computeSeededHeightMap(seed++);
        benchmark::DoNotOptimize(heightMap.data());
    }
}
BENCHMARK(BM_HeightMap)->Unit(benchmark::kMillisecond);

void BM_NormalMap(benchmark::State& state)
{
    computeSeededHeightMap(12345);
    for (auto _ : state) {
        computeNormalMap(heightMap);
        benchmark::DoNotOptimize(backgroundNormalImage.pixels.data());
    }
}
BENCHMARK(BM_NormalMap)->Unit(benchmark::kMillisecond);

// Sprites, seeding, height map and normal map as start-up runs them, minus the
// progress frames.
void BM_AllTextures(benchmark::State& state)
{
    for (auto _ : state) {
        generateGlassSprites();
        computeSeededHeightMap(4660);
        computeNormalMap(heightMap);
        benchmark::DoNotOptimize(backgroundNormalImage.pixels.data());
    }
}
BENCHMARK(BM_AllTextures)->Unit(benchmark::kMillisecond);

// One shown frame of the progress display (clear, label, line, swap). Start-up
// shows one a refresh at most, whatever the columns; here the swap does not wait
// (Flip(1) with the cap removed, and Xvfb has no retrace), so that every one is shown.
void BM_ProgressFrame(benchmark::State& state)
{
    if (!openBenchWindow(state)) return;
    float x = 0.0f;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        drawProgress("rendering background heightmap", x);
        Flip(1);
        x = x < 1023.0f ? x + 1.0f : 0.0f;
    }
}
BENCHMARK(BM_ProgressFrame)->Unit(benchmark::kMicrosecond);

// The swap alone, the floor under every frame shown.
void BM_BareFlip(benchmark::State& state)
{
    if (!openBenchWindow(state)) return;
    for (auto _ : state) Flip(1);
}
BENCHMARK(BM_BareFlip)->Unit(benchmark::kMicrosecond);

// A swap after drawing one point: what any frame with something new in it costs
// on a software rasteriser, before the label and line add their own share.
void BM_OnePointFrame(benchmark::State& state)
{
    if (!openBenchWindow(state)) return;
    for (auto _ : state) {
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glBegin(GL_POINTS);
        glVertex2f(0.5f, 0.5f);
        glEnd();
        Flip(1);
    }
}
BENCHMARK(BM_OnePointFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
