/*
 * Packs 32-bit numbers into bytes and reads them back. appendDeltaRun turns each value into a
 * wrapping step from the last and lengthens the open run or closes it into bytes; closedDeltaRuns
 * closes the final one. nextDeltaRun undoes this, adding the run's step to its own running value,
 * so both sides must start from the same zero.
 */
#include "app/delta_runs.h"

#include <utility>

namespace {

// Small steps either way get small numbers: 0, -1, 1, -2, 2 ... as 0, 1, 2, 3, 4 ...
std::uint32_t zigzag(std::uint32_t delta)
{
    const auto d = static_cast<std::int32_t>(delta);
    // The signed shift gives all ones for a negative step, else zero: -1 is 0xFFFFFFFE ^
    // 0xFFFFFFFF = 1.
    return (delta << 1) ^ static_cast<std::uint32_t>(d >> 31);
}

std::uint32_t unzigzag(std::uint32_t z)
{
    return (z >> 1) ^ (0u - (z & 1u));
}

// Seven bits a byte, the low ones first, the top bit saying more follow.
void putNumber(std::vector<std::uint8_t>& bytes, std::uint64_t number)
{
    while (number >= 0x80u) {
        // The cast drops the higher bits: 300 becomes 0xAC, then 0x02.
        bytes.push_back(static_cast<std::uint8_t>(number | 0x80u));
        number >>= 7;
    }
    bytes.push_back(static_cast<std::uint8_t>(number));
}

bool takeNumber(DeltaRunReader& reader, std::uint64_t& number)
{
    number = 0;
    // Ten bytes at most; a tenth that still promises more is refused.
    for (int shift = 0; shift < 64; shift += 7) {
        if (reader.at == reader.end) return false;
        const std::uint8_t byte = *reader.at++;
        number |= static_cast<std::uint64_t>(byte & 0x7Fu) << shift;
        if ((byte & 0x80u) == 0) return true;
    }
    return false;
}

// One token: the step doubled, its low bit saying a count of repeats follows
// (a run of one needs none).
void closeRun(std::vector<std::uint8_t>& bytes, std::uint32_t delta, std::uint32_t length)
{
    // Widened first, since doubling a 32-bit number needs 33 bits. Five steps of +1 give token 5,
    // then 3.
    putNumber(bytes, static_cast<std::uint64_t>(zigzag(delta)) * 2u + (length > 1 ? 1u : 0u));
    if (length > 1) putNumber(bytes, length - 2u);
}

}  // namespace

void appendDeltaRun(DeltaRunWriter& writer, std::uint32_t value)
{
    const std::uint32_t delta = value - writer.last;
    writer.last = value;
    ++writer.count;
    // The length cap keeps the stored repeats within the 0xFFFFFFFD the reader accepts.
    if (writer.runLength > 0 && delta == writer.runDelta && writer.runLength < 0xFFFFFFFFu) {
        ++writer.runLength;
        return;
    }
    if (writer.runLength > 0) closeRun(writer.bytes, writer.runDelta, writer.runLength);
    writer.runDelta = delta;
    writer.runLength = 1;
}

std::vector<std::uint8_t> closedDeltaRuns(DeltaRunWriter writer)
{
    if (writer.runLength > 0) closeRun(writer.bytes, writer.runDelta, writer.runLength);
    return std::move(writer.bytes);
}

// The reader points into bytes, which must outlive it unchanged.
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
    if (reader.runLeft == 0) {
        // Bytes ending between tokens are the normal end; inside one, damage.
        if (reader.at == reader.end) return false;
        std::uint64_t token = 0;
        std::uint64_t repeats = 0;
        if (!takeNumber(reader, token) || ((token & 1u) != 0 && !takeNumber(reader, repeats)) ||
            token >> 1 > 0xFFFFFFFFu || repeats > 0xFFFFFFFDu) {
            reader.damaged = true;
            return false;
        }
        reader.runDelta = unzigzag(static_cast<std::uint32_t>(token >> 1));
        reader.runLeft = (token & 1u) != 0 ? repeats + 2u : 1u;
    }
    --reader.runLeft;
    reader.last += reader.runDelta;
    value = reader.last;
    return true;
}

bool deltaRunsDone(const DeltaRunReader& reader)
{
    return !reader.damaged && reader.runLeft == 0 && reader.at == reader.end;
}
