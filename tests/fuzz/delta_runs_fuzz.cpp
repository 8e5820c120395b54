// The tape's delta runs: whatever the bytes, the tally and the reader agree on
// what they hold, and bytes that tally are the one encoding of their values,
// written again to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/delta_runs.h"

namespace {
// Enough to cover what the fuzzer's inputs hold, without a still run of
// billions standing for a loop of billions.
constexpr std::uint64_t MOST_VALUES = 1u << 12;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    DeltaRunTally tally;
    const bool tallied = tallyDeltaRuns(bytes, tally);
    DeltaRunReader reader = readDeltaRuns(bytes);
    DeltaRunWriter writer;
    std::uint64_t values = 0;
    std::uint64_t sum = 0;
    std::uint32_t value = 0;
    while (values < MOST_VALUES && nextDeltaRun(reader, value)) {
        appendDeltaRun(writer, value);
        sum += value;
        ++values;
    }
    if (!tallied || tally.values > MOST_VALUES) return 0;
    if (values != tally.values || sum != tally.sum || !deltaRunsDone(reader)) std::abort();
    if (closedDeltaRuns(writer) != bytes) std::abort();
    return 0;
}
