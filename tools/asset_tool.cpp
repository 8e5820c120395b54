// Computes the textures the game computes at start-up, for a seed given on the
// command line instead of the clock, and writes them out as files: to look at a
// landscape, or to compare one build's results with another's. Needs no
// display: nothing here opens a window or touches OpenGL.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "assets/glass_sprites.h"
#include "assets/height_map.h"
#include "assets/noise.h"
#include "assets/normal_map.h"
#include "output_set.h"
#include "core/quoted.h"
#include "core/random.h"
#include "png_file.h"

namespace {

// Carries no newline of its own, because usageError puts it in brackets inside a one-line message;
// HELP supplies the line breaks that follow it in the help text.
constexpr const char* USAGE = "usage: varnocle-assets --seed N --out DIR";

// Heights lie in [0, 1.176), so this maps the whole range onto 0 .. 255.
constexpr double HEIGHT_RANGE = 1.176;

// The two exit codes are spelled out as numbers at the end of HELP, so a change here needs the
// same change there.
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_WRITE_FAILED = 1;

const char HELP[] =
    "\n"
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
    "\n"
    "The five files are one set: they replace the ones in DIR together, when all are\n"
    "written, or not at all. Runs into the same DIR at once leave the whole set of\n"
    "one of them; a run that fails or is stopped (Ctrl-C, SIGTERM, SIGHUP) leaves DIR\n"
    "as it was.\n"
    "\n"
    "N is a decimal number from -2147483648 to 4294967295, taken as 32 bits as the\n"
    "game takes its clock: negative and unsigned spellings of the same bits are the\n"
    "same seed. The generator keeps only the low 31 bits, so N and N + 2147483648\n"
    "give the same textures, and it cannot start from 0 or 2147483647, which stand\n"
    "for 4660: 0, 4660, 2147483647, 2147483648, 4294967295 and -1 all give the same\n"
    "textures. The seeds 1 .. 2147483646 give all the different landscapes there are;\n"
    "for any other N the tool says on stderr which of them it writes.\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be written, 2 bad arguments or DIR\n"
    "not writable.\n";

// Help and version go to stdout, where a full disk or a closed pipe must not
// pass for success.
[[noreturn]] void printAndExit(const char* what, const std::string& text)
{
    // fputs may only fill stdout's buffer, so a full disk can show up as late as the fflush;
    // success needs both. errno is copied at once because later library calls may overwrite it,
    // and it is read again only if the flush was the step that failed.
    const bool printed = std::fputs(text.c_str(), stdout) >= 0;
    int why = errno;
    if (printed && std::fflush(stdout) == 0) std::exit(0);
    if (printed) why = errno;
    std::fprintf(stderr, "varnocle-assets: cannot write the %s: %s\n", what, std::strerror(why));
    std::exit(EXIT_WRITE_FAILED);
}

[[noreturn]] void printHelp()
{
    printAndExit("help", USAGE + std::string(HELP));
}

[[noreturn]] void printVersion()
{
    printAndExit("version", std::string("varnocle-assets ") + VARNOCLE_VERSION + "\n");
}

// Exits with 2. main also comes here when the output set cannot be begun, which is why HELP lists
// an unwritable DIR under the same status as bad arguments.
[[noreturn]] void usageError(const std::string& problem)
{
    std::fprintf(stderr, "varnocle-assets: %s (%s)\n", problem.c_str(), USAGE);
    std::exit(EXIT_USAGE);
}

// Decimal, optionally signed, anything from -2^31 to 2^32 - 1, as the 32 bits
// the game's generator is seeded with.
bool parseSeed(const char* text, std::int32_t& seed, std::int64_t& value)
{
    const char* p = text;
    bool negative = false;
    // Steps over one sign at most. A second sign fails the digit test below, and a sign with
    // nothing after it is turned down by the next line, as is an empty text.
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    if (*p == '\0') return false;
    std::uint64_t magnitude = 0;
    for (; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(*p - '0');
        // Checked after each digit, so magnitude is at most 4294967295 before the next
        // multiplication and cannot overflow 64 bits, however long the text is.
        if (magnitude > 0xFFFFFFFFu) return false;
    }
    // A negative number reaches only to 2^31, half as far as an unsigned one: -2147483648 passes,
    // -2147483649 does not.
    if (negative && magnitude > 0x80000000u) return false;
    const auto bits = static_cast<std::uint32_t>(magnitude);
    // The negation is done on unsigned bits, where wrapping is defined; negating 2147483648 as a
    // 32-bit int would overflow. Both "-1" and "4294967295" end as 0xFFFFFFFF and so as seed -1,
    // while value keeps them apart.
    seed = static_cast<std::int32_t>(negative ? 0u - bits : bits);
    value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

// The seed is held twice: seed has the 32 bits the generator is given, seedAsWritten the number as
// typed, which noteStandInSeed compares and prints. For 4294967295 they are -1 and 4294967295.
struct Options {
    std::int32_t seed = 0;
    std::int64_t seedAsWritten = 0;
    std::string out;
};

// Accepts both "--seed N" and "--seed=N", in either order. Arguments are handled left to right, so
// --help wins over a mistake after it but not over one before it. It returns only with both
// options present; every error exits through usageError.
Options parseArguments(int argc, char** argv)
{
    Options options;
    bool haveSeed = false;
    bool haveOut = false;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string value;
        bool inlineValue = false;
        if (name == "--help" || name == "-h") printHelp();
        if (name == "--version") printVersion();
        // Splits at the first '=', so a directory name may itself contain one: "--out=a=b" gives
        // "a=b".
        if (const std::size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            inlineValue = true;
        }
        if (name != "--seed" && name != "--out") usageError("unknown argument " + printableQuoted(argv[i]));
        if (!inlineValue) {
            if (i + 1 >= argc) usageError(name + " needs a value");
            // The next argument is taken as the value whatever it looks like, which lets "--seed
            // -5" work. Advancing i keeps the loop from reading it again as an option.
            value = argv[++i];
        }
        if (name == "--seed") {
            if (haveSeed) usageError("--seed given twice");
            if (!parseSeed(value.c_str(), options.seed, options.seedAsWritten))
                usageError("seed " + printableQuoted(value) + " is not a 32-bit decimal number");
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

// People compare seeds by number; say so when this one is another's double.
void noteStandInSeed(const Options& options)
{
    // The generator's own rule decides, not a copy of it.
    SeedRandom(options.seed);
    const std::int32_t state = RandomState();
    // Equal for 1 to 2147483646, so those stay silent. 2147483653 keeps only 5 in its low 31 bits
    // and is reported as seed 5; -1 keeps 2147483647 and is reported as 4660.
    if (options.seedAsWritten == state) return;
    std::fprintf(stderr,
                 "varnocle-assets: seed %lld gives the textures of seed %ld (the generator keeps the low 31 bits "
                 "of a seed, and 0 and 2147483647 stand for 4660)\n",
                 static_cast<long long>(options.seedAsWritten), static_cast<long>(state));
}

[[noreturn]] void writeFailed(const std::string& why)
{
    std::fprintf(stderr, "varnocle-assets: %s\n", why.c_str());
    std::exit(EXIT_WRITE_FAILED);
}

void writeFile(const char* name, const std::vector<std::uint8_t>& bytes)
{
    std::string why;
    if (!writeOutputFile(name, bytes.data(), bytes.size(), why)) writeFailed(why);
}

// rowBytes comes before channels here, but encodePng takes them the other way round. Both are int,
// so a swapped pair would compile without complaint.
void writePng(const char* name, const std::uint8_t* pixels, int width, int height, int rowBytes, int channels)
{
    std::vector<std::uint8_t> png;
    std::string why;
    if (!encodePng(pixels, width, height, channels, rowBytes, png, why)) {
        // writeFailed does not return, so the set has to be given up before the call.
        abandonOutputSet();
        writeFailed(name + std::string(": ") + why);
    }
    writeFile(name, png);
}

void writeImage(const char* name, const ImageBuffer& image)
{
    writePng(name, image.pixels.data(), image.width, image.height, image.pitch, 4);
}

void writeHeightsRaw(const char* name, const std::vector<float>& heights, std::size_t count)
{
    std::vector<std::uint8_t> bytes(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &heights[i], 4);
        // Shifting puts the lowest byte first whatever the byte order of the machine, as HELP
        // promises: 1.0f, bits 0x3F800000, is written as 00 00 80 3F.
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<std::uint8_t>(bits >> (8 * b));
    }
    writeFile(name, bytes);
}

void writeHeightsPicture(const char* name, const std::vector<float>& heights, int width, int height)
{
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        // The cast below drops the fraction, so adding 0.5 rounds to the nearest grey: 0.294 gives
        // 63.75 + 0.5 = 64.25, stored as 64. Clamping comes before the cast because converting a
        // double outside the byte's range is undefined.
        const double level = heights[i] / HEIGHT_RANGE * 255.0 + 0.5;
        grey[i] = static_cast<std::uint8_t>(level < 0.0 ? 0.0 : level > 255.0 ? 255.0 : level);
    }
    writePng(name, grey.data(), width, height, width, 1);
}

// The same calls in the same order as start-up, minus the progress frames.
void computeTextures(std::int32_t seed)
{
    computeScreenCentre();
    generateGlassSprites();  // draws no random numbers
    // Seeding has to come directly before computeHeightMap for the landscape to depend on the seed
    // alone. computeNormalMap reads the finished heightMap, so it goes last.
    SeedRandom(seed);
    computeHeightMap();
    computeNormalMap(heightMap);
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = parseArguments(argc, argv);
    noteStandInSeed(options);
    // The folder first: a run that cannot write should not compute for nothing.
    std::string why;
    if (!beginOutputSet(options.out, why)) usageError(why);
    computeTextures(options.seed);

    const int width = game.screenWidth;
    const int height = game.screenHeight;
    writeImage("sprite-a.png", spriteImageA);
    writeImage("sprite-b.png", spriteImageB);
    writeImage("normals.png", backgroundNormalImage);
    // The cast widens width before the multiplication, so the product is formed as size_t rather
    // than int.
    writeHeightsRaw("heightmap.f32", heightMap, static_cast<std::size_t>(width) * height);
    writeHeightsPicture("heightmap.png", heightMap, width, height);
    // Only here do the five files replace those in DIR. A new output has to be written above this
    // line to belong to the set.
    if (!commitOutputSet(why)) writeFailed(why);
    return 0;
}
