// The asset tool, run as a separate process the way people run it, without a
// display. Its folder of output is either a whole set from one seed or what was
// there before: runs at once, signals at chosen system calls (strace injects
// them), folders in the way, failing system calls and a full disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "assets/glass_sprites.h"
#include "assets/height_map.h"
#include "assets/noise.h"
#include "assets/normal_map.h"
#include "core/random.h"
#include "support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> SET_NAMES = {"heightmap.f32", "heightmap.png", "normals.png", "sprite-a.png",
                                            "sprite-b.png"};

struct ToolRun {
    int status = -1;  // exit status, or -1 when a signal ended the run
    int signal = 0;   // that signal
    std::string out, err;
};

struct Started {
    pid_t pid;
    fs::path out, err;
};

// What stdout is for a run.
enum class Stdout { Captured, Full, Closed };

// Every entry of a folder, files with their bytes and folders marked as such:
// two equal snapshots mean the folder is as it was.
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const fs::path& dir)
{
    Snapshot entries;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        entries[name] = entry.is_directory() ? "(a folder)" : slurp(entry.path());
    }
    return entries;
}

// Names only, for readable failure messages.
std::string names(const Snapshot& set)
{
    std::string list;
    for (const auto& [name, bytes] : set) list += " " + name + (bytes == "(a folder)" ? "/" : "");
    return list.empty() ? " (nothing)" : list;
}

class AssetTool : public ::testing::Test {
   public:  // the table of situations below prepares folders through it
    fs::path scratch;
    bool mounted = false;
    int captures = 0;
    std::map<int, Snapshot> references;

    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "varnocle-assets-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
    }

    void TearDown() override
    {
        if (mounted) umount2((scratch / "small").c_str(), MNT_DETACH);
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    // Runs prefix + the tool + arguments without a shell and without a display.
    Started start(const std::vector<std::string>& arguments, const std::vector<std::string>& prefix = {},
                  Stdout stdoutKind = Stdout::Captured)
    {
        const int number = captures++;
        Started started{-1, scratch / ("stdout-" + std::to_string(number)),
                        scratch / ("stderr-" + std::to_string(number))};
        std::vector<std::string> words = prefix;
        words.push_back(VARNOCLE_ASSETS_TOOL);
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);

        started.pid = fork();
        if (started.pid == 0) {
            const int out = stdoutKind == Stdout::Full ? open("/dev/full", O_WRONLY)
                                                       : open(started.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(started.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0) _exit(126);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            if (stdoutKind == Stdout::Closed) close(STDOUT_FILENO);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            // The sanitizer build's leak check cannot run under a tracer.
            if (!prefix.empty()) setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        EXPECT_GT(started.pid, 0);
        return started;
    }

    ToolRun finish(const Started& started)
    {
        int raw = 0;
        waitpid(started.pid, &raw, 0);
        ToolRun result;
        if (WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
        if (WIFSIGNALED(raw)) result.signal = WTERMSIG(raw);
        result.out = slurp(started.out);
        result.err = slurp(started.err);
        fs::remove(started.out);
        fs::remove(started.err);
        return result;
    }

    ToolRun run(const std::vector<std::string>& arguments, Stdout stdoutKind = Stdout::Captured)
    {
        return finish(start(arguments, {}, stdoutKind));
    }

    // The tool under strace, with faults, signals or delays injected at chosen
    // system calls: "renameat:signal=SIGTERM:when=3" is a SIGTERM on entering
    // the third renameat.
    static std::vector<std::string> strace(const std::vector<std::string>& injections)
    {
        std::vector<std::string> prefix = {"strace", "-f", "-qq", "-o", "/dev/null"};
        std::string traced;
        for (const std::string& injection : injections) {
            if (!traced.empty()) traced += ',';
            traced += injection.substr(0, injection.find(':'));
            prefix.push_back("-e");
            prefix.push_back("inject=" + injection);
        }
        prefix.push_back("-e");
        prefix.push_back("trace=" + traced);
        return prefix;
    }

    ToolRun runInjected(const std::vector<std::string>& arguments, const std::vector<std::string>& injections)
    {
        return finish(start(arguments, strace(injections)));
    }

    // strace is one of the packages tools/dev.sh installs; tracing itself may be
    // forbidden where the tests run.
    bool canInject(std::string& why)
    {
        const Started started = start({"--version"}, {"strace", "-f", "-qq", "-o", "/dev/null"});
        const ToolRun result = finish(started);
        if (result.status == 127) ADD_FAILURE() << "strace is missing: run tools/dev.sh deps";
        why = result.err;
        return result.status == 0;
    }

    // A whole set of one seed, made by a plain run of its own.
    const Snapshot& reference(int seed)
    {
        auto found = references.find(seed);
        if (found != references.end()) return found->second;
        const fs::path dir = scratch / ("reference-" + std::to_string(seed));
        const ToolRun result = run({"--seed", std::to_string(seed), "--out", dir.string()});
        EXPECT_EQ(result.status, 0) << result.err;
        return references[seed] = snapshot(dir);
    }

    // dir holds exactly the set of that seed.
    void fill(const fs::path& dir, int seed)
    {
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& [name, bytes] : reference(seed)) std::ofstream(dir / name, std::ios::binary) << bytes;
    }

    // Which seed's whole set the folder holds, or 0.
    int seedOfSet(const Snapshot& set, const std::vector<int>& seeds)
    {
        for (const int seed : seeds)
            if (set == reference(seed)) return seed;
        return 0;
    }
};

// The pixel bytes of a PNG as libpng decodes them into the given format.
std::vector<std::uint8_t> readPng(const fs::path& path, std::uint32_t format, int& width, int& height)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        ADD_FAILURE() << path << ": " << image.message;
        return {};
    }
    image.format = format;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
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
    EXPECT_TRUE(pixels == expected.pixels) << path << ": pixel bytes differ from the image";
}

// The textures as start-up makes them, in this process, for comparison.
void computeInProcess(std::int32_t seed)
{
    generateGlassSprites();
    SeedRandom(seed);
    computeHeightMap();
    computeNormalMap(heightMap);
}

// heightmap.f32 as the tool should write it for the heights in this process.
std::string heightBytes()
{
    std::string bytes(1024 * 768 * 4, '\0');
    for (std::size_t i = 0; i < 1024 * 768; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &heightMap[i], 4);
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<char>(bits >> (8 * b));
    }
    return bytes;
}

void expectOneLine(const std::string& text)
{
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "not one line: " << text;
}

}  // namespace

TEST_F(AssetTool, WritesTheStartUpTexturesOfASeed)
{
    const fs::path dir = scratch / "made" / "by" / "the tool";  // created, spaces and all
    const ToolRun result = run({"--seed", "2024", "--out", dir.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");

    computeInProcess(2024);
    expectImageFile(dir / "sprite-a.png", spriteImageA);
    expectImageFile(dir / "sprite-b.png", spriteImageB);
    expectImageFile(dir / "normals.png", backgroundNormalImage);
    EXPECT_TRUE(slurp(dir / "heightmap.f32") == heightBytes()) << "heightmap.f32 differs";

    int width = 0, height = 0;
    const std::vector<std::uint8_t> grey = readPng(dir / "heightmap.png", PNG_FORMAT_GRAY, width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    ASSERT_EQ(grey.size(), 1024u * 768u);
    EXPECT_EQ(grey[512 + 384 * 1024], 0);  // the flat centre
    EXPECT_GT(*std::max_element(grey.begin(), grey.end()), 128);

    // Nothing but the five files: no temporaries left behind.
    std::vector<std::string> found;
    for (const auto& [name, bytes] : snapshot(dir)) found.push_back(name);
    EXPECT_EQ(found, SET_NAMES);
}

// 3000000000 and -1294967296 are the same 32 bits.
TEST_F(AssetTool, UnsignedAndSignedSpellingsOfASeedAgree)
{
    ASSERT_EQ(run({"--seed", "3000000000", "--out", (scratch / "u").string()}).status, 0);
    ASSERT_EQ(run({"--seed=-1294967296", "--out=" + (scratch / "s").string()}).status, 0);
    EXPECT_EQ(slurp(scratch / "u" / "heightmap.f32"), slurp(scratch / "s" / "heightmap.f32"));
    ASSERT_EQ(run({"--seed", "3000000001", "--out", (scratch / "v").string()}).status, 0);
    EXPECT_NE(slurp(scratch / "u" / "heightmap.f32"), slurp(scratch / "v" / "heightmap.f32"));
}

// The generator keeps 31 bits and cannot start from 0 or 2^31 - 1: a seed that
// stands for another still gives the game's textures, and the tool says whose.
TEST_F(AssetTool, ASeedThatStandsForAnotherIsNamed)
{
    const struct {
        const char* seed;
        std::int32_t sameAs;  // 0: itself, no note
    } cases[] = {
        {"4660", 0}, {"0", 4660}, {"2147483647", 4660}, {"2147483648", 4660}, {"-1", 4660}, {"2147483653", 5}, {"5", 0},
    };
    std::map<std::int32_t, std::string> heights;
    for (const std::int32_t seed : {4660, 5}) {
        computeInProcess(seed);
        heights[seed] = heightBytes();
    }
    for (const auto& c : cases) {
        const fs::path dir = scratch / c.seed;
        const ToolRun result = run({"--seed", c.seed, "--out", dir.string()});
        ASSERT_EQ(result.status, 0) << c.seed << ": " << result.err;
        const std::string note = "varnocle-assets: seed " + std::string(c.seed) + " gives the textures of seed " +
                                 std::to_string(c.sameAs) +
                                 " (the generator keeps the low 31 bits of a seed, and 0 and 2147483647 stand for "
                                 "4660)\n";
        EXPECT_EQ(result.err, c.sameAs == 0 ? "" : note) << c.seed;
        const std::int32_t textures = c.sameAs == 0 ? std::stoi(c.seed) : c.sameAs;
        EXPECT_TRUE(slurp(dir / "heightmap.f32") == heights[textures]) << c.seed << " differs from " << textures;
    }
}

TEST_F(AssetTool, BadArgumentsGiveOneLineAndStatusTwo)
{
    fs::create_directory(scratch / "out");
    std::ofstream(scratch / "a-file") << "not a directory";
    const std::string out = (scratch / "out").string();
    const std::vector<std::string> cases[] = {
        {},
        {"--seed"},
        {"--seed", "7"},
        {"--out", out},
        {"--seed", "abc", "--out", out},
        {"--seed", "12x", "--out", out},
        {"--seed", "4294967296", "--out", out},
        {"--seed", "-2147483649", "--out", out},
        {"--seed", "", "--out", out},
        {"--seed", "7\n", "--out", out},
        {"--seed", "7", "--out", out, "--fast\n\x1b[2J"},
        {"--seed", "7", "--seed", "8", "--out", out},
        {"--seed", "7", "--out", (scratch / "a-file" / "sub").string()},  // cannot be created
        {"--seed", "7", "--out", (scratch / "a-file").string()},          // not a directory
    };
    for (const std::vector<std::string>& arguments : cases) {
        std::string shown;
        for (const std::string& word : arguments) shown += " [" + word + "]";
        const ToolRun result = run(arguments);
        EXPECT_EQ(result.status, 2) << shown;
        EXPECT_EQ(result.out, "") << shown;
        expectOneLine(result.err);
        EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("usage: varnocle-assets --seed N --out DIR"), std::string::npos) << result.err;
    }
    EXPECT_TRUE(snapshot(scratch / "out").empty());
}

TEST_F(AssetTool, HelpDescribesTheFilesAndTheSeeds)
{
    const ToolRun result = run({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    for (const char* text : {"--seed N --out DIR", "sprite-a.png", "sprite-b.png", "normals.png", "heightmap.f32",
                             "heightmap.png", "low 31 bits", "N + 2147483648", "stand\nfor 4660", "1 .. 2147483646"})
        EXPECT_NE(result.out.find(text), std::string::npos) << text;

    const ToolRun version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("varnocle-assets ", 0), 0u) << version.out;
    expectOneLine(version.out);
}

TEST_F(AssetTool, HelpAndVersionFailWhenTheirOutputCannotBeWritten)
{
    const struct {
        const char* argument;
        Stdout stdoutKind;
        const char* message;
    } cases[] = {
        {"--help", Stdout::Full, "varnocle-assets: cannot write the help: No space left on device\n"},
        {"--version", Stdout::Full, "varnocle-assets: cannot write the version: No space left on device\n"},
        {"--help", Stdout::Closed, "varnocle-assets: cannot write the help: Bad file descriptor\n"},
        {"--version", Stdout::Closed, "varnocle-assets: cannot write the version: Bad file descriptor\n"},
    };
    for (const auto& c : cases) {
        const ToolRun result = run({c.argument}, c.stdoutKind);
        EXPECT_EQ(result.status, 1) << c.message;
        EXPECT_EQ(result.err, c.message);
    }
}

// Four runs into one folder at once, several times over: every run succeeds,
// and the folder always ends up with all five files of one of the seeds. The
// first run stops for six seconds after renaming its third file, and the other
// three start once it has and finish their work meanwhile, so that commits that
// did not exclude each other would interleave every time; two of those pause
// too, at other renames.
TEST_F(AssetTool, RunsAtOnceLeaveTheWholeSetOfOneOfThem)
{
    std::string why;
    if (!canInject(why)) GTEST_SKIP() << "strace cannot trace processes here: " << why;
    const struct {
        int seed;
        const char* pause;
    } runs[] = {
        {11, "renameat:delay_exit=6s:when=3"},
        {22, "renameat:delay_exit=300ms:when=4"},
        {33, nullptr},
        {44, "renameat:delay_exit=200ms:when=2"},
    };
    std::vector<int> seeds;
    for (const auto& r : runs) seeds.push_back(r.seed), reference(r.seed);
    const std::string firstNormals = reference(runs[0].seed).at("normals.png");
    const fs::path dir = scratch / "shared";
    for (int round = 0; round < 2; ++round) {
        std::vector<Started> started;
        for (const auto& r : runs) {
            started.push_back(start({"--seed", std::to_string(r.seed), "--out", dir.string()},
                                    r.pause ? strace({r.pause}) : std::vector<std::string>{}));
            if (started.size() > 1) continue;
            // Wait for the first run's third file, in place, mid-commit.
            for (int wait = 0; wait < 3000 && slurp(dir / "normals.png") != firstNormals; ++wait) usleep(10000);
        }
        for (const Started& s : started) {
            const ToolRun result = finish(s);
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(result.err, "");
        }
        const Snapshot set = snapshot(dir);
        ASSERT_NE(seedOfSet(set, seeds), 0) << "round " << round << ": not the whole set of one seed:" << names(set);
        EXPECT_NE(seedOfSet(set, seeds), runs[0].seed) << "the first run came last";
    }
}

// A signal at any step of a run, up to the moment the new set is in place,
// leaves the folder as it was; after that moment it holds the whole new set.
// Either way nothing of the run's own is left behind.
TEST_F(AssetTool, ASignalAtAnyStepLeavesTheFolderAsItWasOrWhollyNew)
{
    std::string why;
    if (!canInject(why)) GTEST_SKIP() << "strace cannot trace processes here: " << why;
    const struct {
        int signal;
        const char* injectAt;
        bool committed;
        const char* step;
    } cases[] = {
        {SIGTERM, "mkdirat:when=1", false, "making its private folder"},
        {SIGINT, "write:when=1", false, "writing the first file"},
        {SIGHUP, "fsync:when=3", false, "syncing the third file"},
        {SIGTERM, "flock:when=1", false, "taking the lock"},
        {SIGTERM, "linkat:when=1", false, "keeping the first previous file"},
        {SIGINT, "renameat:when=1", false, "the first rename"},
        {SIGTERM, "renameat:when=3", false, "between renames"},
        {SIGHUP, "renameat:when=5", false, "the last rename"},
        {SIGTERM, "fsync:when=6", false, "syncing the folder"},
        {SIGTERM, "flock:when=2", true, "releasing the lock"},
        {SIGTERM, "unlinkat:when=1", true, "cleaning up"},
    };
    const fs::path dir = scratch / "set";
    fill(dir, 11);
    int current = 11;
    for (const auto& c : cases) {
        const int next = current == 11 ? 22 : 11;
        const Snapshot before = snapshot(dir);
        const std::string at = c.injectAt;
        const std::string injection =
            at.substr(0, at.find(':')) + ":signal=" + std::to_string(c.signal) + at.substr(at.find(':'));
        const ToolRun result = runInjected({"--seed", std::to_string(next), "--out", dir.string()}, {injection});
        EXPECT_EQ(result.signal, c.signal) << c.step << ": status " << result.status << " " << result.err;
        const Snapshot after = snapshot(dir);
        if (c.committed) {
            EXPECT_TRUE(after == reference(next)) << c.step << ":" << names(after);
            current = next;
        } else {
            EXPECT_TRUE(after == before) << c.step << ": the folder changed:" << names(after);
        }
    }

    // A folder the run had to make goes again.
    const ToolRun result =
        runInjected({"--seed", "5", "--out", (scratch / "fresh" / "set").string()}, {"write:signal=SIGTERM:when=1"});
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_FALSE(fs::exists(scratch / "fresh"));
}

// A run that cannot finish fails with status 1 and the system's reason, and the
// folder is as it was: renames already made are undone.
TEST_F(AssetTool, AFailedRunLeavesTheFolderAsItWas)
{
    std::string why;
    const bool injecting = canInject(why);
    const fs::path dir = scratch / "set";
    const struct {
        const char* situation;
        void (*prepare)(AssetTool&, const fs::path&);
        std::vector<std::string> injections;
        std::string failing;  // the file the message names
        std::string reason;
    } cases[] = {
        {"a folder where the first file goes",
         [](AssetTool&, const fs::path& d) { fs::create_directories(d / "sprite-a.png" / "inside"); },
         {},
         "sprite-a.png",
         "Is a directory"},
        {"a folder where the last file goes, over a previous set",
         [](AssetTool& test, const fs::path& d) {
             test.fill(d, 11);
             fs::remove(d / "heightmap.png");
             fs::create_directory(d / "heightmap.png");
         },
         {},
         "heightmap.png",
         "Is a directory"},
        {"a folder where the last file goes, in a folder with nothing else",
         [](AssetTool&, const fs::path& d) { fs::create_directories(d / "heightmap.png"); },
         {},
         "heightmap.png",
         "Is a directory"},
        {"a write that finds the disk full",
         [](AssetTool& test, const fs::path& d) { test.fill(d, 11); },
         {"write:error=ENOSPC:when=4"},
         "heightmap.f32",
         "No space left on device"},
        {"a sync that fails",
         [](AssetTool& test, const fs::path& d) { test.fill(d, 11); },
         {"fsync:error=EIO:when=2"},
         "sprite-b.png",
         "Input/output error"},
        {"a rename that fails after four",
         [](AssetTool& test, const fs::path& d) { test.fill(d, 11); },
         {"renameat:error=EIO:when=5"},
         "heightmap.png",
         "Input/output error"},
        {"no hard links, and a rename that fails after four files were moved aside",
         [](AssetTool& test, const fs::path& d) { test.fill(d, 11); },
         {"linkat:error=EPERM", "renameat:error=EIO:when=8"},
         "heightmap.f32",
         "Input/output error"},
    };
    for (const auto& c : cases) {
        if (!c.injections.empty() && !injecting) continue;
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.prepare(*this, dir);
        const Snapshot before = snapshot(dir);
        const std::vector<std::string> arguments = {"--seed", "22", "--out", dir.string()};
        const ToolRun result = c.injections.empty() ? run(arguments) : runInjected(arguments, c.injections);
        EXPECT_EQ(result.status, 1) << c.situation << ": " << result.err;
        expectOneLine(result.err);
        const std::string path = (dir / c.failing).string();
        EXPECT_NE(result.err.find('\'' + path + '\''), std::string::npos) << c.situation << ": " << result.err;
        EXPECT_NE(result.err.find(": " + c.reason + "\n"), std::string::npos) << c.situation << ": " << result.err;
        const Snapshot after = snapshot(dir);
        EXPECT_TRUE(after == before) << c.situation << ": the folder changed:" << names(after);
    }
    if (!injecting) GTEST_SKIP() << "the rows with injected faults were not tried, strace cannot trace here: " << why;
}

// Where files cannot be hard-linked, the previous ones are moved aside instead,
// and the set is still replaced whole.
TEST_F(AssetTool, WithoutHardLinksTheSetIsStillReplacedWhole)
{
    std::string why;
    if (!canInject(why)) GTEST_SKIP() << "strace cannot trace processes here: " << why;
    const fs::path dir = scratch / "set";
    fill(dir, 11);
    const ToolRun result = runInjected({"--seed", "22", "--out", dir.string()}, {"linkat:error=EPERM"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(snapshot(dir) == reference(22)) << names(snapshot(dir));
}

// A real full disk: a small tmpfs with room for one set and not for two, in a
// mount namespace of this test's own so that nothing outlives it.
TEST_F(AssetTool, AFullDiskLeavesTheFolderAsItWas)
{
    const Snapshot& previous = reference(11);
    std::size_t setBytes = 0;
    for (const auto& [name, bytes] : previous) setBytes += bytes.size();

    if (unshare(CLONE_NEWNS) != 0)
        GTEST_SKIP() << "cannot make a mount namespace to mount a small tmpfs in: " << std::strerror(errno);
    // Mounts made here must not spread to the namespace this one was copied
    // from. Where / is no mount point (a chroot into a plain folder) it cannot
    // be made private, and the tmpfs could outlive the test.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        const int why = errno;
        GTEST_SKIP() << "cannot keep a mount private to this test (making / private: " << std::strerror(why)
                     << (why == EINVAL ? "; / is not a mount point" : "") << ")";
    }
    const fs::path small = scratch / "small";
    fs::create_directory(small);
    const std::string size = "size=" + std::to_string((setBytes + setBytes / 2) / 4096 * 4096);
    if (mount("varnocle-test", small.c_str(), "tmpfs", 0, size.c_str()) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    mounted = true;

    const fs::path dir = small / "set";
    ASSERT_EQ(run({"--seed", "11", "--out", dir.string()}).status, 0);
    ASSERT_TRUE(snapshot(dir) == previous);
    struct statvfs before;
    ASSERT_EQ(statvfs(small.c_str(), &before), 0);

    const ToolRun result = run({"--seed", "22", "--out", dir.string()});
    EXPECT_EQ(result.status, 1);
    expectOneLine(result.err);
    EXPECT_EQ(result.err.rfind("varnocle-assets: cannot write '" + dir.string() + "/", 0), 0u) << result.err;
    EXPECT_NE(result.err.find("': No space left on device\n"), std::string::npos) << result.err;
    EXPECT_TRUE(snapshot(dir) == previous) << names(snapshot(dir));
    struct statvfs after;
    ASSERT_EQ(statvfs(small.c_str(), &after), 0);
    EXPECT_EQ(after.f_bfree, before.f_bfree) << "space not given back";
}

// A newline, an escape sequence, a byte that is not UTF-8 or a direction
// override in a path is shown escaped, on one line; other UTF-8 stays readable.
TEST_F(AssetTool, MessagesShowUnprintableCharactersEscaped)
{
    const fs::path dir = scratch / "new\nline \x1b[7m \xff \xe2\x80\xae \xc3\xa9t\xc3\xa9";
    fs::create_directories(dir / "sprite-a.png");
    const ToolRun result = run({"--seed", "5", "--out", dir.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "varnocle-assets: cannot put '" + scratch.string() +
                              "/new\\nline \\x1B[7m \\xFF \\u202E \xc3\xa9t\xc3\xa9/sprite-a.png' in place: Is a "
                              "directory\n");
}
