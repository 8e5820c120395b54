// The harnesses' seeds from genuine replays. For the replay file's: each file
// as it is (kind 0), for the checksums to be made to match (kind 1), and with
// its tape unpacked (kind 2), as replay_file_fuzz.cpp takes them. For the
// delta runs': each stream of the tape.
// Usage: make_seeds REPLAY_SEEDS DELTA_RUN_SEEDS REPLAY...
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "app/replay_format.h"

namespace {

void putNumber(std::string& bytes, std::uint64_t number)
{
    while (number >= 0x80u) {
        bytes.push_back(static_cast<char>((number & 0x7Fu) | 0x80u));
        number >>= 7;
    }
    bytes.push_back(static_cast<char>(number));
}

void write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: make_seeds REPLAY_SEEDS DELTA_RUN_SEEDS REPLAY...\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    const std::string deltaFolder = argv[2];
    for (int index = 3; index < argc; ++index) {
        std::ifstream in(argv[index], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Replay replay;
        std::string fault;
        if (!readReplayBytes(bytes, replay, fault)) {
            std::fprintf(stderr, "make_seeds: %s: %s\n", argv[index], fault.c_str());
            return 1;
        }
        const std::string name = folder + "/seed-" + std::to_string(index - 2);
        write(name + "-as-is", '\0' + bytes);
        write(name + "-checksums", '\1' + bytes);
        const std::size_t headerEnd = 20 + (static_cast<unsigned char>(bytes[18]) |
                                            static_cast<std::size_t>(static_cast<unsigned char>(bytes[19])) << 8);
        std::string unpacked = '\2' + bytes.substr(0, headerEnd + 4);
        const int streams = replay.drawingKept ? TAPE_STREAMS : TAPE_STREAMS - DRAWING_STREAMS;
        for (int stream = 0; stream < streams; ++stream) {
            putNumber(unpacked, replay.streams[stream].size());
            unpacked.append(replay.streams[stream].begin(), replay.streams[stream].end());
            write(deltaFolder + "/seed-" + std::to_string(index - 2) + "-" + std::to_string(stream),
                  std::string(replay.streams[stream].begin(), replay.streams[stream].end()));
        }
        write(name + "-unpacked", unpacked);
    }
    return 0;
}
