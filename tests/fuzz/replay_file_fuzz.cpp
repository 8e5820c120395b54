// The replay file's reader, as a file from anywhere meets it: whatever the
// bytes, reading stays within its limits, and a file that reads is the one
// encoding of its replay, written again to a file that reads the same.
//
// The first byte chooses how the rest is taken, so that mutations reach past
// the checksums and the packing: 0, the file as it is; 1, with both checksums
// made to match; 2, with the tape given unpacked after the header's checksum,
// packed here with the lengths and checksums made to match.
// tools/dev.sh fuzz makes the seeds of each kind from the replays in tests/data.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/replay_format.h"
#include "game/delta_runs.h"
#include "game/replay_tape.h"

namespace {

constexpr std::size_t PREAMBLE = 20;  // magic, format, header length

void put32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int byte = 0; byte < 4; ++byte)
        bytes[at + static_cast<std::size_t>(byte)] = static_cast<char>(value >> (8 * byte));
}

std::uint32_t crcOf(const std::string& bytes, std::size_t length)
{
    return static_cast<std::uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(length)));
}

std::size_t headerEnd(const std::string& bytes)
{
    if (bytes.size() < PREAMBLE) return 0;
    return PREAMBLE + (static_cast<unsigned char>(bytes[18]) |
                       static_cast<std::size_t>(static_cast<unsigned char>(bytes[19])) << 8);
}

// Both checksums as the writer would make them, where the file is long enough
// to hold them.
void fixChecksums(std::string& bytes)
{
    const std::size_t end = headerEnd(bytes);
    if (end == 0 || bytes.size() < end + 8) return;
    put32(bytes, end, crcOf(bytes, end));
    put32(bytes, bytes.size() - 4, crcOf(bytes, bytes.size() - 4));
}

// The bytes after the header's checksum are the tape unpacked: packed here,
// with the header's two lengths (its last eight bytes) made to match.
void packTape(std::string& bytes)
{
    const std::size_t end = headerEnd(bytes);
    if (end < PREAMBLE + 8 || bytes.size() < end + 4) return;
    const std::string tape = bytes.substr(end + 4);
    uLongf packedLength = compressBound(static_cast<uLong>(tape.size()));
    std::string packed(packedLength, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedLength, reinterpret_cast<const Bytef*>(tape.data()),
                  static_cast<uLong>(tape.size()), Z_BEST_SPEED) != Z_OK)
        return;
    packed.resize(packedLength);
    put32(bytes, end - 8, static_cast<std::uint32_t>(tape.size()));
    put32(bytes, end - 4, static_cast<std::uint32_t>(packed.size()));
    bytes.resize(end + 4);
    bytes += packed;
    bytes.append(4, '\0');
    fixChecksums(bytes);
}

bool sameReplay(const Replay& a, const Replay& b)
{
    if (a.gameVersion != b.gameVersion || a.startTime != b.startTime || a.highestLevel != b.highestLevel ||
        a.longestRally != b.longestRally || a.seed != b.seed || a.frames != b.frames || a.ended != b.ended ||
        a.snapshotInterval != b.snapshotInterval || a.finalDigest != b.finalDigest || a.drawingKept != b.drawingKept)
        return false;
    for (int stream = 0; stream < TAPE_STREAMS; ++stream)
        if (a.streams[stream] != b.streams[stream]) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 3 == 1) fixChecksums(bytes);
    if (data[0] % 3 == 2) packTape(bytes);

    Replay header;
    std::string headerFault;
    const bool headerRead = readReplayHeader(bytes, header, headerFault);
    Replay replay;
    std::string fault;
    const bool read = readReplayBytes(bytes, replay, fault);
    // One line, of the reader's own words: nothing of the file in it.
    if ((!read && (fault.empty() || fault.size() > 160)) || fault.find('\n') != std::string::npos) std::abort();
    // The header's look agrees with the whole file's, as far as it goes.
    if (read && !headerRead) std::abort();
    if (!read) return 0;

    std::uint64_t tape = 0;
    for (const std::vector<std::uint8_t>& stream : replay.streams) tape += stream.size();
    if (tape > REPLAY_TAPE_LIMIT || tape > mostTapeBytes(replay.frames) || replay.frames > REPLAY_FRAME_LIMIT)
        std::abort();
    // Every stream reads as far as the tally said, and is done there.
    for (const std::vector<std::uint8_t>& stream : replay.streams) {
        DeltaRunTally tally;
        if (!tallyDeltaRuns(stream, tally)) std::abort();
        if (tally.values > (1u << 16)) continue;
        DeltaRunReader reader = readDeltaRuns(stream);
        std::uint32_t value = 0;
        for (std::uint64_t index = 0; index < tally.values; ++index)
            if (!nextDeltaRun(reader, value)) std::abort();
        if (!deltaRunsDone(reader)) std::abort();
    }
    // Written again, it reads as the same replay.
    Replay again;
    std::string againFault;
    if (!readReplayBytes(replayFileBytes(replay), again, againFault) || !sameReplay(replay, again)) std::abort();
    return 0;
}
