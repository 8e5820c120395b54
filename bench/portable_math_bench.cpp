// The game's own pow and sine against the C library's, on the inputs the game
// gives them: the computer paddle's pull (one pow a frame) and the level
// target's swing (up to four sines a frame, 60 with the lightning). Compare a
// pair in one run:
//   varnocle-bench --benchmark_filter=Math --benchmark_enable_random_interleaving=true --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/portable_math.h"

namespace {

constexpr int INPUTS = 4096;

// Ball positions spread over the court, and the exponent of level 1.
std::vector<double> courtPlaces()
{
    std::vector<double> places;
    for (int i = 0; i < INPUTS; ++i) places.push_back(static_cast<double>(i) * 1024.0 / INPUTS / 1024.0);
    return places;
}

// Clock readings a few seconds apart, in degrees at the slower rate.
std::vector<double> clockAngles()
{
    std::vector<double> angles;
    for (int i = 0; i < INPUTS; ++i) angles.push_back(0.1 * static_cast<double>(i * 7919));
    return angles;
}

constexpr double LEVEL_ONE_EXPONENT = 40.0 / 14.0;
constexpr double DEGREES_TO_RADIANS = 3.14159265358979323846 / 180.0;

void BM_MathPowOwn(benchmark::State& state)
{
    const std::vector<double> places = courtPlaces();
    for (auto _ : state)
        for (double x : places) benchmark::DoNotOptimize(portablePow(x, LEVEL_ONE_EXPONENT));
    state.SetItemsProcessed(state.iterations() * INPUTS);
}
BENCHMARK(BM_MathPowOwn);

void BM_MathPowLibrary(benchmark::State& state)
{
    const std::vector<double> places = courtPlaces();
    for (auto _ : state)
        for (double x : places) benchmark::DoNotOptimize(std::pow(x, LEVEL_ONE_EXPONENT));
    state.SetItemsProcessed(state.iterations() * INPUTS);
}
BENCHMARK(BM_MathPowLibrary);

void BM_MathSinDegreesOwn(benchmark::State& state)
{
    const std::vector<double> angles = clockAngles();
    for (auto _ : state)
        for (double a : angles) benchmark::DoNotOptimize(sinDegrees(a));
    state.SetItemsProcessed(state.iterations() * INPUTS);
}
BENCHMARK(BM_MathSinDegreesOwn);

void BM_MathSinDegreesLibrary(benchmark::State& state)
{
    const std::vector<double> angles = clockAngles();
    for (auto _ : state)
        for (double a : angles) benchmark::DoNotOptimize(std::sin(std::fmod(a, 360.0) * DEGREES_TO_RADIANS));
    state.SetItemsProcessed(state.iterations() * INPUTS);
}
BENCHMARK(BM_MathSinDegreesLibrary);

}  // namespace
