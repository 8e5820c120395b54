// Compares the game's own pow, exp, sine and cosine with the system's C library
// over the inputs the game gives them, and prints for each set of inputs how
// many there were, in how many the two doubles differ, in how many what the game
// keeps (a float) differs, and a digest of the game's own results.
//
//   varnocle-math-sweep [SET ...] [--stride N] [--threads N] [--levels FIRST-LAST]
//
// SET is sprites, sound, paddles, target or bolts (all of them when none is
// named). --stride N takes every Nth input of the large sets only, for a quick
// look (and for Wine, where the whole sweep would take days). The digests let two builds
// (Linux and Windows) show that their own functions agree: same stride, same
// digest.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/portable_math.h"

namespace {

constexpr double DEGREES_TO_RADIANS = 3.14159265358979323846 / 180.0;

struct Tally {
    std::uint64_t inputs = 0;
    std::uint64_t doubleDifferences = 0;
    std::uint64_t floatDifferences = 0;
    std::uint64_t digest = 0;  // sum of per-input hashes: the same whatever order the threads take
};

struct Options {
    std::uint64_t stride = 1;
    unsigned threads = 1;
    int firstLevel = 0;
    int lastLevel = 9;
};

Options options;

std::uint64_t mix(std::uint64_t index, double value)
{
    // splitmix64 of the input's index and the result's bits.
    std::uint64_t z = index * 0x9E3779B97F4A7C15ull + std::bit_cast<std::uint64_t>(value);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// One input of a set: the system's double, the game's double, and the floats
// the game keeps of each (or -1 where a set keeps more than one float).
struct Comparison {
    double system, own;
    int floatDifferences;
};

using Check = std::function<Comparison(std::uint64_t)>;

// Runs `check` on inputs 0, stride, 2 stride, ... below `count`, on the threads.
Tally sweep(std::uint64_t count, const Check& check)
{
    std::vector<Tally> tallies(options.threads);
    std::atomic<std::uint64_t> nextBlock{0};
    constexpr std::uint64_t BLOCK = 1 << 16;
    // The small sets are always taken whole.
    const std::uint64_t stride = count < (1ull << 20) ? 1 : options.stride;
    const std::uint64_t steps = (count + stride - 1) / stride;
    auto work = [&](Tally& tally) {
        for (;;) {
            const std::uint64_t first = nextBlock.fetch_add(BLOCK);
            if (first >= steps) return;
            const std::uint64_t last = std::min(steps, first + BLOCK);
            for (std::uint64_t step = first; step < last; ++step) {
                const std::uint64_t index = step * stride;
                const Comparison c = check(index);
                ++tally.inputs;
                if (std::bit_cast<std::uint64_t>(c.system) != std::bit_cast<std::uint64_t>(c.own)) {
                    ++tally.doubleDifferences;
                    tally.floatDifferences += static_cast<std::uint64_t>(c.floatDifferences);
                    if (c.floatDifferences > 0)
                        std::fprintf(stderr, "  float differs at input %llu: system %a, own %a\n",
                                     static_cast<unsigned long long>(index), c.system, c.own);
                }
                tally.digest += mix(index, c.own);
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < options.threads; ++t) threads.emplace_back(work, std::ref(tallies[t]));
    work(tallies[0]);
    for (std::thread& t : threads) t.join();
    Tally total;
    for (const Tally& t : tallies) {
        total.inputs += t.inputs;
        total.doubleDifferences += t.doubleDifferences;
        total.floatDifferences += t.floatDifferences;
        total.digest += t.digest;
    }
    return total;
}

void report(const std::string& name, const Tally& t)
{
    std::printf("%-44s %13llu inputs %11llu doubles differ %5llu floats differ  digest %016llx\n", name.c_str(),
                static_cast<unsigned long long>(t.inputs), static_cast<unsigned long long>(t.doubleDifferences),
                static_cast<unsigned long long>(t.floatDifferences), static_cast<unsigned long long>(t.digest));
    std::fflush(stdout);
}

int differs(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) != std::bit_cast<std::uint32_t>(b) ? 1 : 0;
}

Comparison compare(double system, double own)
{
    return {system, own, differs(static_cast<float>(system), static_cast<float>(own))};
}

float floatAt(std::uint64_t bits)
{
    return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
}

// The glass sprites: the profile b = (1 - r)^0.5, which the game takes as a
// square root, for every float r in [0, 1] (the whole domain of that call), the
// normal's lean (1 / length)^0.025 for every texel of both lenses, and the
// rounded square's u^5 for its 256 columns.
void sweepSprites()
{
    const auto oneBits = std::bit_cast<std::uint32_t>(1.0f);
    report("sprites: pow(1 - r, 0.5) as sqrt, every float r", sweep(oneBits + 1ull, [](std::uint64_t i) {
               const double base = 1.0 - static_cast<double>(floatAt(i));
               return compare(std::pow(base, 0.5), std::sqrt(base));
           }));

    constexpr double LEAN = static_cast<double>(0.025f);
    std::vector<double> lengths;
    for (int roundedSquare = 0; roundedSquare < 2; ++roundedSquare) {
        for (int j = 0; j <= 128; ++j) {
            for (int i = 0; i <= 128; ++i) {
                const auto shape = [&](int k) {
                    const float u = static_cast<float>(-k) / 128.0f;
                    return roundedSquare ? static_cast<float>(std::pow(static_cast<double>(u), 5.0)) : u;
                };
                const double xx = static_cast<double>(shape(i)) * shape(i);
                const double yy = static_cast<double>(shape(j)) * shape(j);
                const auto d = static_cast<float>(xx + yy);
                if (d == 0.0f || d > 1.0f) continue;
                const auto z = static_cast<float>(1.0 - std::sqrt(1.0 - static_cast<double>(d)));
                lengths.push_back(std::sqrt(xx + yy + static_cast<double>(z) * z));
            }
        }
    }
    report("sprites: pow(1 / length, 0.025), every texel", sweep(lengths.size(), [&](std::uint64_t i) {
               const double base = 1.0 / lengths[i];
               return compare(std::pow(base, LEAN), portablePow(base, LEAN));
           }));
    report("sprites: pow(u, 5.0), every column", sweep(256, [](std::uint64_t i) {
               const double u = static_cast<double>(static_cast<float>(static_cast<int>(i) - 128) / 128.0f);
               return compare(std::pow(u, 5.0), portablePow(u, 5.0));
           }));
}

// The mixer: the constant-power gains of all 255 pans, and the limiter's release.
void sweepSound()
{
    constexpr float HALF_PI = 1.57079632679f;
    const auto angle = [](std::uint64_t i) {
        return (static_cast<float>(static_cast<int>(i) - 127) / 127.0f + 1.0f) * 0.5f * HALF_PI;
    };
    const auto single = [](float system, double own) {
        return Comparison{system, static_cast<float>(own), differs(system, static_cast<float>(own))};
    };
    report("sound: cosf(pan angle), 255 pans",
           sweep(255, [&](std::uint64_t i) { return single(std::cos(angle(i)), portableCos(angle(i))); }));
    report("sound: sinf(pan angle), 255 pans",
           sweep(255, [&](std::uint64_t i) { return single(std::sin(angle(i)), portableSin(angle(i))); }));
    report("sound: expf(-1 / 7200), the limiter's release", sweep(1, [&](std::uint64_t) {
               const float x = -1.0f / (0.15f * 48000.0f);
               return single(std::exp(x), portableExp(x));
           }));
}

// The computer's paddle: (ballX / 1024)^(40 / speed limit) for every float ballX
// in [0, 1024], at each level (speed limit 10 + 4 level).
void sweepPaddles()
{
    const auto topBits = std::bit_cast<std::uint32_t>(1024.0f);
    for (int level = options.firstLevel; level <= options.lastLevel; ++level) {
        const double exponent = 40.0 / static_cast<double>(10 + 4 * level);
        char name[80];
        std::snprintf(name, sizeof name, "paddles: level %d, every float ballX", level);
        report(name, sweep(topBits + 1ull, [exponent](std::uint64_t i) {
                   const double base = static_cast<double>(floatAt(i)) / 1024.0;
                   return compare(std::pow(base, exponent), portablePow(base, exponent));
               }));
    }
}

// The level target: centre + amplitude * sin or cos(rate * t) for every 32-bit
// clock value t, for each rate and function the patterns use, and each float
// the patterns keep of it.
void sweepTarget()
{
    struct Swing {
        const char* name;
        double rate;
        bool cosine;
        std::vector<std::pair<int, double>> kept;  // centre, amplitude
    };
    const Swing swings[] = {
        {"target: sin(0.1 t), every 32-bit t", 0.1, false, {{384, 300.0}, {512, 400.0}, {384, 200.0}, {512, 200.0}}},
        {"target: sin(0.15 t), every 32-bit t", 0.15, false, {{384, 200.0}}},
        {"target: cos(0.15 t), every 32-bit t", 0.15, true, {{512, 400.0}}},
    };
    for (const Swing& s : swings) {
        report(s.name, sweep(1ull << 32, [&s](std::uint64_t i) {
                   const double degrees = s.rate * static_cast<double>(static_cast<std::int32_t>(i));
                   const double reduced = std::fmod(degrees, 360.0) * DEGREES_TO_RADIANS;
                   const double system = s.cosine ? std::cos(reduced) : std::sin(reduced);
                   const double own = s.cosine ? cosDegrees(degrees) : sinDegrees(degrees);
                   int floats = 0;
                   for (const auto& [centre, amplitude] : s.kept)
                       floats += differs(static_cast<float>(centre + amplitude * system),
                                         static_cast<float>(centre + amplitude * own));
                   return Comparison{system, own, floats};
               }));
    }
}

// The lightning: sin and cos of a float angle, reduced to one turn, for every
// float the reduction can give (every float of size below 360).
void sweepBolts()
{
    const auto topBits = std::bit_cast<std::uint32_t>(360.0f);
    for (const bool cosine : {false, true}) {
        report(cosine ? "bolts: cos of every float angle in (-360, 360)"
                      : "bolts: sin of every float angle in (-360, 360)",
               sweep(2ull * topBits, [cosine, topBits](std::uint64_t i) {
                   const float angle = i < topBits ? floatAt(i) : -floatAt(i - topBits);
                   const double reduced = std::fmod(static_cast<double>(angle), 360.0) * DEGREES_TO_RADIANS;
                   const double system = cosine ? std::cos(reduced) : std::sin(reduced);
                   return compare(system, cosine ? cosDegrees(angle) : sinDegrees(angle));
               }));
    }
}

[[noreturn]] void usage()
{
    std::fprintf(stderr,
                 "usage: varnocle-math-sweep [sprites|sound|paddles|target|bolts ...] [--stride N] [--threads N] "
                 "[--levels FIRST-LAST]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> sets;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--stride" || arg == "--threads" || arg == "--levels") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--stride") options.stride = std::max(1ull, std::strtoull(value.c_str(), nullptr, 10));
            if (arg == "--threads") options.threads = std::max(1u, static_cast<unsigned>(std::atoi(value.c_str())));
            if (arg == "--levels" && std::sscanf(value.c_str(), "%d-%d", &options.firstLevel, &options.lastLevel) != 2)
                usage();
        } else if (arg == "sprites" || arg == "sound" || arg == "paddles" || arg == "target" || arg == "bolts") {
            sets.push_back(arg);
        } else {
            usage();
        }
    }
    if (sets.empty()) sets = {"sprites", "sound", "paddles", "target", "bolts"};
    std::printf("stride %llu\n", static_cast<unsigned long long>(options.stride));
    for (const std::string& set : sets) {
        if (set == "sprites") sweepSprites();
        if (set == "sound") sweepSound();
        if (set == "paddles") sweepPaddles();
        if (set == "target") sweepTarget();
        if (set == "bolts") sweepBolts();
    }
    return 0;
}
