// How the frame cap paces a loop whose frames cost next to nothing, where the
// driver returns from the swap at once (Xvfb): the rate it keeps and the share
// of a core the whole process burns while doing so.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_window.h"
#include "platform/gl.h"
#include "platform/window.h"

namespace {

void BM_PacedIdleFrames(benchmark::State& state)
{
    if (!openBenchWindow(state)) return;
    SetFrameRateCap(60);
    Flip(1);  // starts the schedule
    const int frames = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const double cpuStart = processCpuMilliseconds();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            glClear(GL_COLOR_BUFFER_BIT);
            Flip(1);
        }
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.counters["fps"] = frames * 1000.0 / wall;
        state.counters["cpu_share"] = (processCpuMilliseconds() - cpuStart) / wall;
    }
    SetFrameRateCap(0);
}
BENCHMARK(BM_PacedIdleFrames)->Arg(120)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
