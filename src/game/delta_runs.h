// Sequences of 32-bit numbers written as deltas and run lengths: what a replay
// keeps of each kind of answer. Each value is its step from the one before
// (wrapping at 32 bits, so a counter that wraps takes one small step like any
// other), small steps either way in a byte; a run of values that stand still
// is one count. Steps that repeat (a clock read once a frame) are left to the
// packing of the whole file, which finds repeats of any length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct DeltaRunWriter {
    std::vector<std::uint8_t> bytes;  // the values written so far
    std::uint32_t last = 0;           // the value before the next
    std::uint32_t stillRun = 0;       // values that stood still, not yet written
    std::uint64_t count = 0;          // values appended
};

// Cheap enough for every read of every frame: a byte or two at most, and
// nothing while the value stands still.
void appendDeltaRun(DeltaRunWriter& writer, std::uint32_t value);

// Every value appended to this copy of a writer, the run still open written:
// a checkpoint takes it while the game plays on with the writer itself.
std::vector<std::uint8_t> closedDeltaRuns(DeltaRunWriter writer);

struct DeltaRunReader {
    const std::uint8_t* at = nullptr;
    const std::uint8_t* end = nullptr;
    std::uint32_t last = 0;
    std::uint64_t stillLeft = 0;  // values of a run that stood still, not yet given
    bool damaged = false;         // bytes that are no runs: a value past them is never made up
};

DeltaRunReader readDeltaRuns(const std::vector<std::uint8_t>& bytes);

// The next value, or false at the end of the bytes (or where they are damaged).
bool nextDeltaRun(DeltaRunReader& reader, std::uint32_t& value);

// Whether the reader has given every value its bytes hold.
bool deltaRunsDone(const DeltaRunReader& reader);

// What the bytes hold, counted without giving each value: how many values,
// their sum and the largest. A still run counts at once, however long.
struct DeltaRunTally {
    std::uint64_t values = 0;
    std::uint64_t sum = 0;
    std::uint32_t largest = 0;
};

// False where the bytes are damaged, or are not as appendDeltaRun writes them:
// each value has one encoding, so a number with a needless byte, or a still
// run right after another (which the writer makes only past 2^32 - 1 values
// that stand still, more than any replay holds), is damage too.
bool tallyDeltaRuns(const std::vector<std::uint8_t>& bytes, DeltaRunTally& tally);
