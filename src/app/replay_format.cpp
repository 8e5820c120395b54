#include "app/replay_format.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::string_view MAGIC = "Varnocle replay\n";
constexpr std::size_t PREAMBLE = MAGIC.size() + 4;  // magic, format, header length
constexpr std::size_t CHECKSUM = 4;
// Unpacked, a tape is some ten times its packed size; a file within the limit
// that claims more than this is damaged, and is not unpacked.
constexpr std::uint32_t UNPACKED_LIMIT = 256u << 20;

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

bool takeNumber(Taker& taker, std::uint64_t& number)
{
    number = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (taker.at == taker.end) return false;
        const unsigned char byte = *taker.at++;
        number |= static_cast<std::uint64_t>(byte & 0x7Fu) << shift;
        if ((byte & 0x80u) == 0) return true;
    }
    return false;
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

bool readReplay(const std::string& bytes, Replay& replay, std::string& fault, bool withTape)
{
    replay = Replay{};
    if (bytes.size() > REPLAY_FILE_LIMIT) {
        fault = "it is larger than 64 MiB";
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
    const auto versionLength = static_cast<int>(take(taker, 1));
    if (!taker.isShort && taker.end - taker.at >= versionLength) {
        replay.gameVersion.assign(reinterpret_cast<const char*>(taker.at), static_cast<std::size_t>(versionLength));
        taker.at += versionLength;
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
    if (ended > 1 || streams != TAPE_STREAMS || replay.snapshotInterval == 0 || unpackedLength > UNPACKED_LIMIT ||
        (replay.frames == 0 && !replay.ended)) {
        fault = "it is damaged (its header does not hold together)";
        return false;
    }
    if (!withTape) return true;

    std::string unpacked(unpackedLength, '\0');
    uLongf length = unpackedLength;
    const int unpacking =
        uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &length,
                   reinterpret_cast<const Bytef*>(bytes.data() + tapeStart), static_cast<uLong>(packedLength));
    if (unpacking != Z_OK || length != unpackedLength) {
        fault = "it is damaged (its tape cannot be unpacked)";
        return false;
    }
    Taker tape{reinterpret_cast<const unsigned char*>(unpacked.data()),
               reinterpret_cast<const unsigned char*>(unpacked.data()) + unpacked.size()};
    for (std::vector<std::uint8_t>& stream : replay.streams) {
        std::uint64_t size = 0;
        if (!takeNumber(tape, size) || size > static_cast<std::uint64_t>(tape.end - tape.at)) {
            fault = "it is damaged (its tape does not hold together)";
            return false;
        }
        stream.assign(tape.at, tape.at + size);
        tape.at += size;
    }
    if (tape.at != tape.end) {
        fault = "it is damaged (its tape does not hold together)";
        return false;
    }
    return true;
}

}  // namespace

std::string replayFileBytes(const Replay& replay)
{
    std::string tape;
    for (const std::vector<std::uint8_t>& stream : replay.streams) {
        putNumber(tape, stream.size());
        tape.append(stream.begin(), stream.end());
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
    put(header, TAPE_STREAMS, 1);
    put(header, tape.size(), 4);
    put(header, packed.size(), 4);

    std::string bytes(MAGIC);
    put(bytes, REPLAY_FORMAT, 2);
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
