// Computes the textures the game computes at start-up, for a seed given on the
// command line instead of the clock, and writes them out as files: to look at a
// landscape, or to compare one build's results with another's. Needs no
// display: nothing here opens a window or touches OpenGL.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "assets/glass_sprites.h"
#include "assets/height_map.h"
#include "assets/noise.h"
#include "assets/normal_map.h"
#include "platform/random.h"
#include "png_file.h"

namespace {

constexpr const char* USAGE = "usage: varnocle-assets --seed N --out DIR";

// Heights lie in [0, 1.176), so this maps the whole range onto 0 .. 255.
constexpr double HEIGHT_RANGE = 1.176;

constexpr int EXIT_USAGE = 2;
constexpr int EXIT_WRITE_FAILED = 1;

void printHelp()
{
    std::printf(
        "%s\n"
        "\n"
        "Computes the textures the game computes at start-up, with the random generator\n"
        "seeded with N where the game seeds it with the clock, and writes into DIR\n"
        "(created if needed):\n"
        "  sprite-a.png    the round glass lens, 256 x 256 RGBA\n"
        "  sprite-b.png    the rounded-square glass lens, 256 x 256 RGBA\n"
        "  normals.png     the background normal map, 1024 x 768 RGBA\n"
        "  heightmap.f32   the height field, 1024 x 768 little-endian 32-bit floats,\n"
        "                  row after row from the top\n"
        "  heightmap.png   the height field as 8-bit grey, 0 .. 1.176 scaled to 0 .. 255\n"
        "The PNG pixels are the texture bytes exactly (R, G, B, A, top row first).\n"
        "N is any 32-bit value in decimal, -2147483648 .. 4294967295; negative and\n"
        "unsigned spellings of the same bits give the same textures.\n"
        "Exit status: 0 done, 1 a file could not be written, 2 bad arguments or DIR\n"
        "not writable.\n",
        USAGE);
}

[[noreturn]] void usageError(const std::string& problem)
{
    std::fprintf(stderr, "varnocle-assets: %s (%s)\n", problem.c_str(), USAGE);
    std::exit(EXIT_USAGE);
}

// Decimal, optionally signed, anything from -2^31 to 2^32 - 1, as the 32 bits
// the game's generator is seeded with.
bool parseSeed(const char* text, std::int32_t& seed)
{
    const char* p = text;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    if (*p == '\0') return false;
    std::uint64_t magnitude = 0;
    for (; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(*p - '0');
        if (magnitude > 0xFFFFFFFFu) return false;
    }
    if (negative && magnitude > 0x80000000u) return false;
    const auto bits = static_cast<std::uint32_t>(magnitude);
    seed = static_cast<std::int32_t>(negative ? 0u - bits : bits);
    return true;
}

struct Options {
    std::int32_t seed = 0;
    std::string out;
};

Options parseArguments(int argc, char** argv)
{
    Options options;
    bool haveSeed = false;
    bool haveOut = false;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string value;
        bool inlineValue = false;
        if (name == "--help" || name == "-h") {
            printHelp();
            std::exit(0);
        }
        if (const std::size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            inlineValue = true;
        }
        if (name != "--seed" && name != "--out") usageError("unknown argument '" + std::string(argv[i]) + "'");
        if (!inlineValue) {
            if (i + 1 >= argc) usageError(name + " needs a value");
            value = argv[++i];
        }
        if (name == "--seed") {
            if (haveSeed) usageError("--seed given twice");
            if (!parseSeed(value.c_str(), options.seed))
                usageError("seed '" + value + "' is not a 32-bit decimal number");
            haveSeed = true;
        } else {
            if (haveOut) usageError("--out given twice");
            if (value.empty()) usageError("--out needs a directory");
            options.out = value;
            haveOut = true;
        }
    }
    if (!haveSeed) usageError("missing --seed");
    if (!haveOut) usageError("missing --out");
    return options;
}

// Creates DIR if needed and makes sure a file can be made in it, before any of
// the work is done.
void prepareOutputDirectory(const std::string& dir)
{
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error || !std::filesystem::is_directory(dir, error))
        usageError("cannot create directory '" + dir + "'" + (error ? ": " + error.message() : ""));
    const std::string probe = dir + "/.varnocle-assets-probe-" + std::to_string(getpid());
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (file == nullptr) usageError("cannot write into '" + dir + "': " + std::strerror(errno));
    std::fclose(file);
    std::remove(probe.c_str());
}

[[noreturn]] void writeFailed(const std::string& path, const std::string& why)
{
    std::fprintf(stderr, "varnocle-assets: cannot write '%s': %s\n", path.c_str(), why.c_str());
    std::exit(EXIT_WRITE_FAILED);
}

void commit(const std::string& temporary, const std::string& path)
{
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        std::remove(temporary.c_str());
        writeFailed(path, why);
    }
}

void writePng(const std::string& path, const std::uint8_t* pixels, int width, int height, int rowBytes, int channels)
{
    std::string why;
    if (!writePngFile(path, pixels, width, height, channels, rowBytes, why)) writeFailed(path, why);
}

void writeImage(const std::string& path, const ImageBuffer& image)
{
    writePng(path, image.pixels.data(), image.width, image.height, image.pitch, 4);
}

void writeHeightsRaw(const std::string& path, const std::vector<float>& heights, std::size_t count)
{
    std::vector<std::uint8_t> bytes(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &heights[i], 4);
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<std::uint8_t>(bits >> (8 * b));
    }
    const std::string temporary = temporaryPathFor(path);
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) writeFailed(path, std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeErrno = errno;
    if (std::fclose(file) != 0 || !written) {
        const std::string why = std::strerror(written ? errno : writeErrno);
        std::remove(temporary.c_str());
        writeFailed(path, why);
    }
    commit(temporary, path);
}

void writeHeightsPicture(const std::string& path, const std::vector<float>& heights, int width, int height)
{
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        const double level = heights[i] / HEIGHT_RANGE * 255.0 + 0.5;
        grey[i] = static_cast<std::uint8_t>(level < 0.0 ? 0.0 : level > 255.0 ? 255.0 : level);
    }
    writePng(path, grey.data(), width, height, width, 1);
}

// The same calls in the same order as start-up, minus the progress frames.
void computeTextures(std::int32_t seed)
{
    computeScreenCentre();
    generateGlassSprites();  // draws no random numbers
    SeedRandom(seed);
    computeHeightMap();
    computeNormalMap(heightMap);
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = parseArguments(argc, argv);
    prepareOutputDirectory(options.out);
    computeTextures(options.seed);

    const std::string dir = options.out + "/";
    const int width = game.screenWidth;
    const int height = game.screenHeight;
    writeImage(dir + "sprite-a.png", spriteImageA);
    writeImage(dir + "sprite-b.png", spriteImageB);
    writeImage(dir + "normals.png", backgroundNormalImage);
    writeHeightsRaw(dir + "heightmap.f32", heightMap, static_cast<std::size_t>(width) * height);
    writeHeightsPicture(dir + "heightmap.png", heightMap, width, height);
    return 0;
}
