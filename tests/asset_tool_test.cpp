// The asset tool, run as a separate process the way people run it, without a
// display.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "assets/glass_sprites.h"
#include "assets/height_map.h"
#include "assets/noise.h"
#include "assets/normal_map.h"
#include "platform/random.h"

namespace fs = std::filesystem;

namespace {

// status is the command's exit code, or -1 when it did not exit normally, a value that matches
// none of the codes the tests expect.
struct ToolRun {
    int status;
    std::string out, err;
};

// Binary mode keeps the raw float bytes intact. A file that cannot be opened reads as an empty
// string, so the tests that compare contents check the exit status or the size first.
std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets its own fixture object and so its own scratch directory, which keeps tests run in
// parallel out of each other's files.
class AssetTool : public ::testing::Test {
   protected:
    fs::path scratch;

    void SetUp() override
    {
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string and
        // is copied to scratch only afterwards.
        std::string pattern = (fs::temp_directory_path() / "varnocle-assets-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
    }

    void TearDown() override
    {
        // The error_code overload reports failure without throwing, so a failed clean-up does not
        // fail the test.
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    // Runs the tool with no display; arguments are plain words, no quoting needed.
    ToolRun run(const std::string& arguments)
    {
        const fs::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
        // The command line goes through the shell, so single quotes inside arguments work: they
        // carry a path with spaces, and '' passes an empty seed.
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(VARNOCLE_ASSETS_TOOL) + " " +
                                    arguments + " >" + out.string() + " 2>" + err.string();
        const int raw = std::system(command.c_str());
        // system() returns a wait status, not an exit code, and WEXITSTATUS means something only
        // if WIFEXITED holds. The captured output is read here, before the files are removed.
        ToolRun result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
        fs::remove(out);
        fs::remove(err);
        return result;
    }

    // Lists one level only, in whatever order the file system gives, so callers sort before
    // comparing with a fixed list.
    std::vector<std::string> entries(const fs::path& dir)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        return names;
    }
};

// The pixel bytes of a PNG as libpng decodes them into the given format.
std::vector<std::uint8_t> readPng(const fs::path& path, std::uint32_t format, int& width, int& height)
{
    png_image image;
    // libpng's simplified reader requires a zeroed struct with its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        ADD_FAILURE() << path << ": " << image.message;
        return {};
    }
    // The format must be chosen between the two read calls: PNG_IMAGE_SIZE depends on it, giving
    // four bytes a pixel for RGBA and one for GRAY.
    image.format = format;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without padding, so the result can be compared directly
    // with an image's pixel vector.
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) ADD_FAILURE() << image.message;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

void expectImageFile(const fs::path& path, const ImageBuffer& expected)
{
    int width = 0, height = 0;
    const std::vector<std::uint8_t> pixels = readPng(path, PNG_FORMAT_RGBA, width, height);
    EXPECT_EQ(width, expected.width) << path;
    EXPECT_EQ(height, expected.height) << path;
    // Comparing inside EXPECT_TRUE keeps the pixel contents out of the failure message.
    EXPECT_TRUE(pixels == expected.pixels) << path << ": pixel bytes differ from the image";
}

// The textures as start-up makes them, in this process, for comparison.
void computeInProcess(std::int32_t seed)
{
    generateGlassSprites();
    // The order matters: the height map depends on the seed just set, and the normal map is
    // derived from the finished heightMap.
    SeedRandom(seed);
    computeHeightMap();
    computeNormalMap(heightMap);
}

}  // namespace

TEST_F(AssetTool, WritesTheStartUpTexturesOfASeed)
{
    const fs::path dir = scratch / "made" / "by" / "the tool";  // created, spaces and all
    const std::string quoted = "'" + dir.string() + "'";
    const ToolRun result = run("--seed 2024 --out " + quoted);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");

    computeInProcess(2024);
    expectImageFile(dir / "sprite-a.png", spriteImageA);
    expectImageFile(dir / "sprite-b.png", spriteImageB);
    expectImageFile(dir / "normals.png", backgroundNormalImage);

    const std::string raw = slurp(dir / "heightmap.f32");
    // Four bytes for each of the 1024 x 768 screen pixels; entries of heightMap beyond those are
    // not in the file.
    ASSERT_EQ(raw.size(), 1024u * 768u * 4u);
    std::vector<std::uint8_t> expected(raw.size());
    for (std::size_t i = 0; i < 1024 * 768; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &heightMap[i], 4);
        // Shifting spells out little-endian order whatever the host's own: 1.0f, bits 0x3F800000,
        // is expected as 00 00 80 3F.
        for (int b = 0; b < 4; ++b) expected[i * 4 + b] = static_cast<std::uint8_t>(bits >> (8 * b));
    }
    EXPECT_EQ(std::memcmp(raw.data(), expected.data(), raw.size()), 0) << "heightmap.f32 differs";

    int width = 0, height = 0;
    const std::vector<std::uint8_t> grey = readPng(dir / "heightmap.png", PNG_FORMAT_GRAY, width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    ASSERT_EQ(grey.size(), 1024u * 768u);
    EXPECT_EQ(grey[512 + 384 * 1024], 0);  // the flat centre
    // An entirely black picture would pass the centre check, so something must also be brighter
    // than mid-grey.
    EXPECT_GT(*std::max_element(grey.begin(), grey.end()), 128);

    // Nothing but the five files: no temporaries left behind.
    std::vector<std::string> names = entries(dir);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"heightmap.f32", "heightmap.png", "normals.png", "sprite-a.png",
                                               "sprite-b.png"}));
}

// 3000000000 and -1294967296 are the same 32 bits.
TEST_F(AssetTool, UnsignedAndSignedSpellingsOfASeedAgree)
{
    ASSERT_EQ(run("--seed 3000000000 --out " + (scratch / "u").string()).status, 0);
    // Also covers the --name=value form of both options.
    ASSERT_EQ(run("--seed=-1294967296 --out=" + (scratch / "s").string()).status, 0);
    EXPECT_EQ(slurp(scratch / "u" / "heightmap.f32"), slurp(scratch / "s" / "heightmap.f32"));
    // A neighbouring seed must give other heights; otherwise a tool that ignored its seed would
    // pass the comparison above.
    ASSERT_EQ(run("--seed 3000000001 --out " + (scratch / "v").string()).status, 0);
    EXPECT_NE(slurp(scratch / "u" / "heightmap.f32"), slurp(scratch / "v" / "heightmap.f32"));
}

TEST_F(AssetTool, BadArgumentsGiveOneLineAndStatusTwo)
{
    fs::create_directory(scratch / "out");
    std::ofstream(scratch / "a-file") << "not a directory";
    const std::string out = (scratch / "out").string();
    // The two numeric limits are each missed by one: 4294967296 is 2^32, just above the unsigned
    // 32-bit range, and -2147483649 is just below the signed one.
    const std::string cases[] = {
        "",
        "--seed",
        "--seed 7",
        "--out " + out,
        "--seed abc --out " + out,
        "--seed 12x --out " + out,
        "--seed 4294967296 --out " + out,
        "--seed -2147483649 --out " + out,
        "--seed '' --out " + out,
        "--seed 7 --out " + out + " --fast",
        "--seed 7 --seed 8 --out " + out,
        "--seed 7 --out " + (scratch / "a-file" / "sub").string(),  // cannot be created
        "--seed 7 --out " + (scratch / "a-file").string(),          // not a directory
    };
    for (const std::string& arguments : cases) {
        const ToolRun result = run(arguments);
        EXPECT_EQ(result.status, 2) << arguments;
        EXPECT_EQ(result.out, "") << arguments;
        // Has to come before the newline check: for an empty string find gives npos and size() - 1
        // wraps to the same value, so the two would compare equal.
        ASSERT_FALSE(result.err.empty()) << arguments;
        // The first newline being the last character means exactly one line, properly ended.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line: " << result.err;
        EXPECT_NE(result.err.find("usage: varnocle-assets --seed N --out DIR"), std::string::npos) << result.err;
    }
    // Arguments are rejected before anything is written, even where the directory itself was
    // usable.
    EXPECT_TRUE(entries(scratch / "out").empty());
}

TEST_F(AssetTool, HelpDescribesTheFiles)
{
    const ToolRun result = run("--help");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    for (const char* name :
         {"--seed N --out DIR", "sprite-a.png", "sprite-b.png", "normals.png", "heightmap.f32", "heightmap.png"})
        EXPECT_NE(result.out.find(name), std::string::npos) << name;
}

// A file that cannot be put in place fails the run, and its temporary goes;
// files already completed stay whole.
TEST_F(AssetTool, AFailedWriteLeavesNoPartialFile)
{
    const fs::path dir = scratch / "out";
    // A non-empty directory under the output's name cannot be replaced by a file, so this one
    // write fails while the directory around it stays writable.
    fs::create_directories(dir / "normals.png" / "in-the-way");
    const ToolRun result = run("--seed 5 --out " + dir.string());
    // Status 1 marks a failed write, apart from the 2 for bad arguments.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_NE(result.err.find("normals.png"), std::string::npos) << result.err;
    std::vector<std::string> names = entries(dir);
    std::sort(names.begin(), names.end());
    // Neither height map file appears, so the run ended at the failure, with the two sprites
    // already in place.
    EXPECT_EQ(names, (std::vector<std::string>{"normals.png", "sprite-a.png", "sprite-b.png"}));
    EXPECT_TRUE(fs::is_directory(dir / "normals.png"));
    int width = 0, height = 0;
    // Decoding to the full 262144 bytes shows the sprite is complete, not merely present.
    EXPECT_EQ(readPng(dir / "sprite-b.png", PNG_FORMAT_RGBA, width, height).size(), 256u * 256u * 4u);
}
