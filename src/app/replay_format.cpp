#include "app/replay_format.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/random.h"

namespace {

constexpr std::string_view MAGIC = "Varnocle replay\n";
constexpr std::size_t PREAMBLE = MAGIC.size() + 4;  // magic, format, header length
constexpr std::size_t CHECKSUM = 4;
// The tape's streams before the drawing was kept.
constexpr int FORMAT_1_STREAMS = TAPE_STREAMS - DRAWING_STREAMS;
// A stream grows by this much at a time as it is unpacked: what a tape that
// cannot be unpacked costs is what it did unpack.
constexpr std::size_t UNPACKING_STEP = 1u << 20;

void put(std::string& bytes, std::uint64_t value, int size)
{
    for (int byte = 0; byte < size; ++byte) bytes.push_back(static_cast<char>((value >> (8 * byte)) & 0xFFu));
}

void putNumber(std::string& bytes, std::uint64_t number)
{
    while (number >= 0x80u) {
        bytes.push_back(static_cast<char>((number & 0x7Fu) | 0x80u));
        number >>= 7;
    }
    bytes.push_back(static_cast<char>(number));
}

// Takes little-endian numbers from the front of a byte range; once it runs
// out, every later take gives 0 and short stays set.
struct Taker {
    const unsigned char* at;
    const unsigned char* end;
    bool isShort = false;
};

std::uint64_t take(Taker& taker, int size)
{
    if (taker.end - taker.at < size) {
        taker.isShort = true;
        taker.at = taker.end;
        return 0;
    }
    std::uint64_t value = 0;
    for (int byte = 0; byte < size; ++byte) value |= static_cast<std::uint64_t>(taker.at[byte]) << (8 * byte);
    taker.at += size;
    return value;
}

std::uint32_t checksum(const std::string& bytes, std::size_t length)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(length));
    return static_cast<std::uint32_t>(crc);
}

// The checksum written at offset at.
std::uint32_t storedChecksum(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int byte = 0; byte < 4; ++byte)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + byte])) << (8 * byte);
    return value;
}

// Unpacks a zlib stream piece by piece into the places given, never more
// than the length the header gave in all.
struct Unpacker {
    z_stream zlib{};
    std::uint64_t left = 0;
    bool ended = false;
};

bool unpack(Unpacker& unpacker, unsigned char* out, std::size_t size)
{
    if (size > unpacker.left) return false;
    unpacker.left -= size;
    unpacker.zlib.next_out = out;
    unpacker.zlib.avail_out = static_cast<uInt>(size);
    while (unpacker.zlib.avail_out > 0 && !unpacker.ended) {
        const int result = inflate(&unpacker.zlib, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            unpacker.ended = true;
        else if (result != Z_OK)
            return false;
    }
    return unpacker.zlib.avail_out == 0;
}

// Seven bits a byte, the low ones first, as putNumber writes it: a needless
// last byte of 0 is a second encoding, and damage.
bool unpackNumber(Unpacker& unpacker, std::uint64_t& number)
{
    number = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        unsigned char byte = 0;
        if (!unpack(unpacker, &byte, 1)) return false;
        number |= static_cast<std::uint64_t>(byte & 0x7Fu) << shift;
        if ((byte & 0x80u) == 0) return byte != 0 || shift == 0;
    }
    return false;
}

// Each stream's length, then its bytes, straight from the packed tape; the
// zlib stream must end exactly where the tape does, and the packed bytes with
// it.
bool unpackTape(const unsigned char* packed, std::size_t packedLength, std::uint32_t unpackedLength, int streams,
                Replay& replay)
{
    Unpacker unpacker;
    if (inflateInit(&unpacker.zlib) != Z_OK) return false;
    unpacker.zlib.next_in = const_cast<unsigned char*>(packed);
    unpacker.zlib.avail_in = static_cast<uInt>(packedLength);
    unpacker.left = unpackedLength;
    bool whole = true;
    for (int index = 0; index < streams && whole; ++index) {
        std::vector<std::uint8_t>& stream = replay.streams[index];
        std::uint64_t size = 0;
        whole = unpackNumber(unpacker, size) && size <= unpacker.left;
        if (!whole) break;
        // Claimed room costs nothing until it is written: the stream is
        // filled a step at a time, as far as the tape really goes.
        stream.reserve(static_cast<std::size_t>(size));
        while (whole && stream.size() < size) {
            const std::size_t start = stream.size();
            const std::size_t step = std::min<std::size_t>(UNPACKING_STEP, static_cast<std::size_t>(size) - start);
            stream.resize(start + step);
            whole = unpack(unpacker, stream.data() + start, step);
        }
    }
    // The end of the zlib stream comes with the tape's last byte, and nothing
    // (not a second stream) after it.
    whole = whole && unpacker.left == 0;
    if (whole && !unpacker.ended) {
        unsigned char after = 0;
        unpacker.left = 1;
        whole = !unpack(unpacker, &after, 1) && unpacker.ended && unpacker.zlib.avail_out == 1;
    }
    whole = whole && unpacker.ended && unpacker.zlib.avail_in == 0;
    inflateEnd(&unpacker.zlib);
    return whole;
}

bool readReplay(const std::string& bytes, Replay& replay, std::string& fault, bool withTape)
{
    replay = Replay{};
    if (bytes.size() > REPLAY_FILE_LIMIT) {
        fault = "it is larger than " + std::to_string(REPLAY_FILE_LIMIT >> 20) + " MiB";
        return false;
    }
    // What starts as a replay but stops within the magic is a cut one, too.
    const std::size_t start = std::min(bytes.size(), MAGIC.size());
    if (std::string_view(bytes).substr(0, start) != MAGIC.substr(0, start) || bytes.empty()) {
        fault = "it is no replay";
        return false;
    }
    Taker taker{reinterpret_cast<const unsigned char*>(bytes.data()) + MAGIC.size(),
                reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size()};
    const auto format = static_cast<int>(take(taker, 2));
    const auto headerLength = static_cast<std::size_t>(take(taker, 2));
    if (taker.isShort) {
        fault = "it is cut short";
        return false;
    }
    if (format > REPLAY_FORMAT) {
        fault = "it comes from a newer version of the game (replay format " + std::to_string(format) +
                "; this one plays formats up to " + std::to_string(REPLAY_FORMAT) + ")";
        return false;
    }
    if (format < OLDEST_REPLAY_FORMAT) {
        fault = "it is damaged (replay format " + std::to_string(format) + " never existed)";
        return false;
    }
    if (bytes.size() < PREAMBLE + headerLength + CHECKSUM) {
        fault = "it is cut short";
        return false;
    }
    // The header has a checksum of its own, so that damage to the lengths it
    // gives is told from a file cut short.
    if (checksum(bytes, PREAMBLE + headerLength) != storedChecksum(bytes, PREAMBLE + headerLength)) {
        fault = "it is damaged (its header's checksum does not match)";
        return false;
    }

    taker.end = taker.at + headerLength;
    const auto versionLength = static_cast<std::ptrdiff_t>(take(taker, 1));
    if (!taker.isShort && taker.end - taker.at >= versionLength) {
        replay.gameVersion.assign(reinterpret_cast<const char*>(taker.at), static_cast<std::size_t>(versionLength));
        taker.at += versionLength;
    } else {
        taker.isShort = true;
    }
    replay.startTime = static_cast<std::int64_t>(take(taker, 8));
    replay.highestLevel = static_cast<std::int64_t>(take(taker, 8));
    replay.longestRally = static_cast<std::int64_t>(take(taker, 8));
    replay.seed = static_cast<std::int32_t>(static_cast<std::uint32_t>(take(taker, 4)));
    replay.frames = static_cast<std::uint32_t>(take(taker, 4));
    const auto ended = take(taker, 1);
    replay.ended = ended == 1;
    replay.snapshotInterval = static_cast<std::uint32_t>(take(taker, 4));
    replay.finalDigest = take(taker, 8);
    const auto streams = static_cast<int>(take(taker, 1));
    const auto unpackedLength = static_cast<std::uint32_t>(take(taker, 4));
    const auto packedLength = static_cast<std::size_t>(take(taker, 4));
    const std::size_t tapeStart = PREAMBLE + headerLength + CHECKSUM;
    const std::size_t fileLength = tapeStart + packedLength + CHECKSUM;
    if (taker.isShort) {
        fault = "it is damaged (its header is too short)";
        return false;
    }
    if (taker.at != taker.end) {
        fault = "it is damaged (its header holds " + std::to_string(taker.end - taker.at) + " bytes more than it says)";
        return false;
    }
    if (bytes.size() < fileLength) {
        fault = "it is cut short";
        return false;
    }
    if (bytes.size() > fileLength) {
        fault = "it is damaged (" + std::to_string(bytes.size() - fileLength) + " bytes follow its end)";
        return false;
    }
    if (checksum(bytes, fileLength - CHECKSUM) != storedChecksum(bytes, fileLength - CHECKSUM)) {
        fault = "it is damaged (its checksum does not match)";
        return false;
    }
    // Past the checksum, only a writer of another mind could have made these.
    replay.drawingKept = format >= 2;
    const int streamsKept = replay.drawingKept ? TAPE_STREAMS : FORMAT_1_STREAMS;
    const bool seedAsTaken = !replay.drawingKept || replay.seed == SeedState(replay.seed);
    if (ended > 1 || streams != streamsKept || replay.snapshotInterval != SNAPSHOT_INTERVAL || !seedAsTaken ||
        (replay.frames == 0 && !replay.ended)) {
        fault = "it is damaged (its header does not hold together)";
        return false;
    }
    // Before anything the size of the tape is set aside: what a run of its
    // length can take, and a day of play at most.
    if (replay.frames > REPLAY_FRAME_LIMIT) {
        fault = "it is damaged (it claims " + std::to_string(replay.frames) + " frames; a replay holds " +
                std::to_string(REPLAY_FRAME_LIMIT) + " at most)";
        return false;
    }
    if (unpackedLength > mostTapeBytes(replay.frames)) {
        fault = "it is damaged (its tape claims " + std::to_string(unpackedLength) + " bytes, more than " +
                std::to_string(replay.frames) + " frames can take)";
        return false;
    }
    if (!withTape) return true;

    if (!unpackTape(reinterpret_cast<const unsigned char*>(bytes.data()) + tapeStart, packedLength, unpackedLength,
                    streams, replay)) {
        replay = Replay{};
        fault = "it is damaged (its tape cannot be unpacked)";
        return false;
    }
    std::string why;
    if (!tapeHoldsTogether(replay, why)) {
        replay = Replay{};
        fault = "it is damaged (" + why + ")";
        return false;
    }
    return true;
}

}  // namespace

std::string replayFileBytes(const Replay& replay)
{
    std::string tape;
    const int streams = replay.drawingKept ? TAPE_STREAMS : FORMAT_1_STREAMS;
    for (int index = 0; index < streams; ++index) {
        putNumber(tape, replay.streams[index].size());
        tape.append(replay.streams[index].begin(), replay.streams[index].end());
    }
    uLongf packedLength = compressBound(static_cast<uLong>(tape.size()));
    std::string packed(packedLength, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedLength, reinterpret_cast<const Bytef*>(tape.data()),
              static_cast<uLong>(tape.size()), Z_BEST_COMPRESSION);
    packed.resize(packedLength);

    const std::string version = replay.gameVersion.substr(0, 255);
    std::string header;
    put(header, version.size(), 1);
    header += version;
    put(header, static_cast<std::uint64_t>(replay.startTime), 8);
    put(header, static_cast<std::uint64_t>(replay.highestLevel), 8);
    put(header, static_cast<std::uint64_t>(replay.longestRally), 8);
    put(header, static_cast<std::uint32_t>(replay.seed), 4);
    put(header, replay.frames, 4);
    put(header, replay.ended ? 1u : 0u, 1);
    put(header, replay.snapshotInterval, 4);
    put(header, replay.finalDigest, 8);
    put(header, replay.drawingKept ? TAPE_STREAMS : FORMAT_1_STREAMS, 1);
    put(header, tape.size(), 4);
    put(header, packed.size(), 4);

    std::string bytes(MAGIC);
    put(bytes, replay.drawingKept ? REPLAY_FORMAT : 1, 2);
    put(bytes, header.size(), 2);
    bytes += header;
    put(bytes, checksum(bytes, bytes.size()), 4);
    bytes += packed;
    put(bytes, checksum(bytes, bytes.size()), 4);
    return bytes;
}

bool readReplayBytes(const std::string& bytes, Replay& replay, std::string& fault)
{
    return readReplay(bytes, replay, fault, true);
}

bool readReplayHeader(const std::string& bytes, Replay& replay, std::string& fault)
{
    return readReplay(bytes, replay, fault, false);
}
