// The game window for benchmarks that present frames.
#pragma once

#include <benchmark/benchmark.h>

// Opens the 1024 x 768 game window once for the whole benchmark program, with
// the game's fixed GL state and no frame cap. Without a display it marks the
// benchmark skipped and returns false.
bool openBenchWindow(benchmark::State& state);

// CPU time of the whole process, every thread (the GL driver's included).
double processCpuMilliseconds();
