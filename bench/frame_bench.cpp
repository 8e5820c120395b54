// What one frame costs on the machine's GL (llvmpipe on the build machines):
// the whole composition, presented, with the pipeline drained every frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "app/game_state.h"
#include "app/level_flow.h"
#include "assets/glass_sprites.h"
#include "bench_window.h"
#include "platform/gl.h"
#include "platform/image_buffer.h"
#include "platform/window.h"
#include "render/composition.h"
#include "render/glass_shader.h"
#include "render/level_target.h"
#include "render/scene_target.h"

namespace {

// Opaque glass everywhere, so every pixel of the glass pass is shaded and kept:
// the costliest the pass can be, and independent of the start-up generators.
ImageBuffer hillsNormalMap()
{
    ImageBuffer image = CreateImageBuffer(1024, 768, IMAGE_FORMAT_RGBA8, 4);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            const double dx = -0.8 * std::cos(x / 40.0) * std::cos(y / 30.0);
            const double dy = 0.8 * std::sin(x / 40.0) * std::sin(y / 30.0);
            const double length = std::sqrt(dx * dx + dy * dy + 1.0);
            const auto r = static_cast<std::uint32_t>((dx / length + 1.0) * 127.5);
            const auto g = static_cast<std::uint32_t>((dy / length + 1.0) * 127.5);
            const auto b = static_cast<std::uint32_t>(32.0 / length);
            WritePixel(image, x, y, 0xFF000000u | r << 16 | g << 8 | b);
        }
    return image;
}

// The window and the GL objects of a frame, made once for every benchmark here.
bool prepareFrameObjects(benchmark::State& state)
{
    static bool ready = false;
    if (ready) return true;
    if (!openBenchWindow(state)) return false;
    glActiveTexture(GL_TEXTURE0);
    generateGlassSprites();
    glEnable(GL_TEXTURE_2D);
    spriteTextureA = uploadTexture(spriteImageA);
    spriteTextureB = uploadTexture(spriteImageB);
    backgroundNormalTexture = uploadTexture(hillsNormalMap());
    buildGlassProgram();
    sceneTarget = createSceneTarget();
    setStartingState();
    game.playerPaddleY = 300.0f;
    game.serveCountdown = 16;
    ready = true;
    return true;
}

void renderFrame()
{
    beginScenePass();
    finishScenePass();
    drawGlassPasses();
    const TargetPosition target = drawLevelTarget();
    updateBonusEffect(target.x, target.y);
    endGlassComposition();
    drawScoreText();
    Flip(1);
}

// CPU time of the whole process: llvmpipe shades on worker threads, so this is
// what a frame costs in work, whatever else the shared machine is running.

double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
    return values[std::min(values.size() - 1, index == 0 ? 0 : index - 1)];
}

// Times each iteration itself and reports the median and the 99th percentile
// of the wall time as counters in milliseconds, and the median CPU time of all
// threads, besides the mean the library reports anyway.
template <class Frame>
void timeFrames(benchmark::State& state, Frame frame)
{
    if (!prepareFrameObjects(state)) return;
    frame();  // first frame pays for shader variants and texture residency
    glFinish();
    std::vector<double> milliseconds;
    std::vector<double> cpuMilliseconds;
    for (auto _ : state) {
        const double cpuStart = processCpuMilliseconds();
        const auto start = std::chrono::steady_clock::now();
        frame();
        glFinish();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        cpuMilliseconds.push_back(processCpuMilliseconds() - cpuStart);
        state.SetIterationTime(elapsed.count());
        milliseconds.push_back(elapsed.count() * 1000.0);
    }
    if (milliseconds.empty()) return;
    state.counters["median_ms"] = quantile(milliseconds, 0.5);
    state.counters["p99_ms"] = quantile(milliseconds, 0.99);
    state.counters["median_cpu_ms"] = quantile(cpuMilliseconds, 0.5);
}

void BM_WholeFrame(benchmark::State& state)
{
    timeFrames(state, renderFrame);
}
BENCHMARK(BM_WholeFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// The stages on their own, to see where a frame's time goes.
void BM_ScenePass(benchmark::State& state)
{
    timeFrames(state, [] {
        beginScenePass();
        finishScenePass();
    });
}
BENCHMARK(BM_ScenePass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_GlassPasses(benchmark::State& state)
{
    timeFrames(state, [] {
        drawGlassPasses();
        endGlassComposition();
    });
}
BENCHMARK(BM_GlassPasses)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_Present(benchmark::State& state)
{
    timeFrames(state, [] { Flip(1); });
}
BENCHMARK(BM_Present)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
