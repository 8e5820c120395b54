// Sequences of 32-bit numbers written as deltas and run lengths: what a replay
// keeps of each kind of answer. A sequence that stands still, or moves by the
// same step again and again (a clock read once a frame), costs a few bytes a
// run; a number that jumps costs a byte or two. Deltas wrap at 32 bits, so a
// counter that wraps is one small step like any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct DeltaRunWriter {
    std::vector<std::uint8_t> bytes;  // the runs closed so far
    std::uint32_t last = 0;           // the value before the next
    std::uint32_t runDelta = 0;
    std::uint32_t runLength = 0;  // values in the run still open
    std::uint64_t count = 0;      // values appended
};

// Cheap enough for every read of every frame: the open run grows, or is
// closed into bytes and a new one opened.
void appendDeltaRun(DeltaRunWriter& writer, std::uint32_t value);

// Every value appended to this copy of a writer, the open run closed: a
// checkpoint takes it while the game plays on with the writer itself.
std::vector<std::uint8_t> closedDeltaRuns(DeltaRunWriter writer);

struct DeltaRunReader {
    const std::uint8_t* at = nullptr;
    const std::uint8_t* end = nullptr;
    std::uint32_t last = 0;
    std::uint32_t runDelta = 0;
    std::uint64_t runLeft = 0;
    bool damaged = false;  // bytes that are no runs: a value past them is never made up
};

DeltaRunReader readDeltaRuns(const std::vector<std::uint8_t>& bytes);

// The next value, or false at the end of the bytes (or where they are damaged).
bool nextDeltaRun(DeltaRunReader& reader, std::uint32_t& value);

// Whether the reader has given every value its bytes hold.
bool deltaRunsDone(const DeltaRunReader& reader);
