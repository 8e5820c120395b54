/*
 * Packs a sequence of 32-bit values into bytes and gives it back one value at a time. The writer
 * holds back a run of unchanged values until a different one arrives or closedDeltaRuns ends it;
 * the reader mirrors this with stillLeft. Both start from a last value of 0, so they agree on the
 * first step. The tally walks the same bytes more strictly, without unrolling the runs.
 */
#include "game/delta_runs.h"

#include <algorithm>
#include <utility>

namespace {

// Small steps either way get small numbers: 0, -1, 1, -2, 2 ... as 0, 1, 2, 3, 4 ...
std::uint32_t zigzag(std::uint32_t delta)
{
    // The sign spreads into a mask of ones that flips the shifted bits: -1 is 0xFFFFFFFE ^
    // 0xFFFFFFFF, which is 1.
    const auto d = static_cast<std::int32_t>(delta);
    return (delta << 1) ^ static_cast<std::uint32_t>(d >> 31);
}

std::uint32_t unzigzag(std::uint32_t z)
{
    return (z >> 1) ^ (0u - (z & 1u));
}

// Seven bits a byte, the low ones first, the top bit saying more follow.
void putNumber(std::vector<std::uint8_t>& bytes, std::uint32_t number)
{
    // 300 goes out as 0xAC, 0x02: its low seven bits with the top bit set, then the 2 left over.
    while (number >= 0x80u) {
        bytes.push_back(static_cast<std::uint8_t>(number | 0x80u));
        number >>= 7;
    }
    bytes.push_back(static_cast<std::uint8_t>(number));
}

bool takeNumber(DeltaRunReader& reader, std::uint32_t& number)
{
    // Five groups of seven bits reach 35, so the sum is kept in 64 bits and one past 32 bits can
    // be refused.
    std::uint64_t taken = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        if (reader.at == reader.end) return false;
        const std::uint8_t byte = *reader.at++;
        taken |= static_cast<std::uint64_t>(byte & 0x7Fu) << shift;
        if ((byte & 0x80u) == 0) {
            number = static_cast<std::uint32_t>(taken);
            // A last byte of 0 after others is a needless one: a second encoding.
            return taken <= 0xFFFFFFFFu && (byte != 0 || shift == 0);
        }
    }
    return false;
}

// A run of values that stood still: a step of 0, then how many more.
void closeStillRun(std::vector<std::uint8_t>& bytes, std::uint32_t length)
{
    putNumber(bytes, 0);
    // Callers close only runs of at least one value, so length - 1 cannot wrap.
    putNumber(bytes, length - 1);
}

}  // namespace

void appendDeltaRun(DeltaRunWriter& writer, std::uint32_t value)
{
    // The values 5, 5, 5, 7 become 10, 0, 1, 4: step +5, a still run of two, step +2.
    const std::uint32_t delta = value - writer.last;
    writer.last = value;
    ++writer.count;
    if (delta == 0 && writer.stillRun < 0xFFFFFFFFu) {
        ++writer.stillRun;
        return;
    }
    // The held run goes out before the step that ends it, or the reader would repeat the wrong
    // value.
    if (writer.stillRun > 0) closeStillRun(writer.bytes, writer.stillRun);
    writer.stillRun = 0;
    if (delta == 0)
        ++writer.stillRun;
    else
        putNumber(writer.bytes, zigzag(delta));
}

std::vector<std::uint8_t> closedDeltaRuns(DeltaRunWriter writer)
{
    if (writer.stillRun > 0) closeStillRun(writer.bytes, writer.stillRun);
    return std::move(writer.bytes);
}

DeltaRunReader readDeltaRuns(const std::vector<std::uint8_t>& bytes)
{
    DeltaRunReader reader;
    reader.at = bytes.data();
    reader.end = bytes.data() + bytes.size();
    return reader;
}

bool nextDeltaRun(DeltaRunReader& reader, std::uint32_t& value)
{
    if (reader.damaged) return false;
    if (reader.stillLeft == 0) {
        if (reader.at == reader.end) return false;
        std::uint32_t step = 0;
        std::uint32_t more = 0;
        // A run length follows only a step of 0, so the second number is read in that case alone.
        if (!takeNumber(reader, step) || (step == 0 && !takeNumber(reader, more))) {
            reader.damaged = true;
            return false;
        }
        if (step != 0) {
            reader.last += unzigzag(step);
            value = reader.last;
            return true;
        }
        // Widened first: a stored 0xFFFFFFFF means 2^32 values.
        reader.stillLeft = static_cast<std::uint64_t>(more) + 1u;
    }
    --reader.stillLeft;
    value = reader.last;
    return true;
}

bool tallyDeltaRuns(const std::vector<std::uint8_t>& bytes, DeltaRunTally& tally)
{
    tally = DeltaRunTally{};
    DeltaRunReader reader = readDeltaRuns(bytes);
    bool afterStillRun = false;
    while (reader.at != reader.end) {
        std::uint32_t step = 0;
        std::uint32_t more = 0;
        if (!takeNumber(reader, step) || (step == 0 && (afterStillRun || !takeNumber(reader, more)))) return false;
        const std::uint64_t length = step == 0 ? static_cast<std::uint64_t>(more) + 1u : 1u;
        if (step != 0) reader.last += unzigzag(step);
        afterStillRun = step == 0;
        tally.values += length;
        // A whole run is added by one multiplication, so the work depends on the bytes and not on
        // the values they stand for.
        tally.sum += length * reader.last;
        tally.largest = std::max(tally.largest, reader.last);
    }
    return true;
}

bool deltaRunsDone(const DeltaRunReader& reader)
{
    return !reader.damaged && reader.stillLeft == 0 && reader.at == reader.end;
}
