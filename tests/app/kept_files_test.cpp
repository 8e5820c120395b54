// The player's settings and records on disk: read back as written, damaged
// files turned into defaults, one line and a copy kept aside, and nothing lost
// or half-written when the disk is full or read-only, the writer is killed or
// two games save at once.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "app/kept_files.h"
#include "platform/saved_files.h"
#include "platform/stderr_capture.h"
#include "support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

void plant(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A path as messages show it (these have no odd bytes).
std::string inQuotes(const std::string& path)
{
    std::string quoted(1, '\'');
    quoted.append(path);
    quoted.push_back('\'');
    return quoted;
}

void expectOneGameLine(const std::string& text)
{
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "not one line: " << text;
    EXPECT_EQ(text.rfind("varnocle: ", 0), 0u) << text;
}

// Runs a program and gives its exit status, or 128 + the signal that ended it.
int runProgram(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        // The sanitizer build's leak check cannot run under a tracer.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class KeptFiles : public ::testing::Test {
   protected:
    fs::path scratch;
    bool mounted = false;

    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "varnocle-kept-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
        useFolders(scratch);
    }

    void TearDown() override
    {
        if (mounted) umount2((scratch / "small").c_str(), MNT_DETACH);
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    // The XDG folders under root, as a player's would be.
    static void useFolders(const fs::path& root)
    {
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    }

    static fs::path pathOf(SavedFile file)
    {
        std::string fault;
        return SavedFilePath(file, fault);
    }

    // Start-up's look at both files, each expected to read whole; gives what
    // it said.
    static std::string readBothAtStart(Settings& settings, Records& records)
    {
        BeginStderrCapture();
        EXPECT_EQ(loadSettings(settings, DamageNote::LeftToRepair), Kept::Read);
        EXPECT_EQ(loadRecords(records, DamageNote::LeftToRepair), Kept::Read);
        return EndStderrCapture();
    }

    static Records recordsNow()
    {
        Records records;
        BeginStderrCapture();
        EXPECT_EQ(loadRecords(records, DamageNote::SaidNow), Kept::Read);
        const std::string said = EndStderrCapture();
        EXPECT_EQ(said, "") << "the records file is not whole";
        return records;
    }
};

bool sameRecords(const Records& a, const Records& b)
{
    return a.highestLevel == b.highestLevel && a.longestRally == b.longestRally && a.gamesPlayed == b.gamesPlayed &&
           a.pointsWon == b.pointsWon;
}

}  // namespace

TEST_F(KeptFiles, PathsFollowTheXdgFoldersAndFallBackToHome)
{
    EXPECT_EQ(pathOf(SavedFile::Settings), scratch / "config/varnocle/settings");
    EXPECT_EQ(pathOf(SavedFile::Records), scratch / "state/varnocle/records");
    // A relative XDG folder is to be ignored.
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(pathOf(SavedFile::Settings), scratch / "home/.config/varnocle/settings");
    EXPECT_EQ(pathOf(SavedFile::Records), scratch / "home/.local/state/varnocle/records");
}

TEST_F(KeptFiles, WrittenSettingsAndRecordsReadBackAndRecordsOnlyGoUp)
{
    // Folders with spaces and bytes that are not UTF-8, none of them there yet.
    useFolders(scratch / "a b\xff" / "x\ty");
    BeginStderrCapture();
    Settings settings;
    settings.fullScreen = true;
    settings.muted = true;
    ASSERT_TRUE(saveSettings(settings, {true, true}));
    Settings back;
    EXPECT_EQ(loadSettings(back, DamageNote::SaidNow), Kept::Read);
    EXPECT_TRUE(back.fullScreen);
    EXPECT_TRUE(back.muted);
    EXPECT_EQ(slurp(pathOf(SavedFile::Settings)), settingsText(settings));
    EXPECT_NE(settingsText(settings).find("\nfullscreen = on\nmuted = on\n"), std::string::npos);

    Records merged;
    Records bests;
    bests.highestLevel = 12;
    bests.longestRally = 31;
    ASSERT_TRUE(saveRecords(bests, 1, 7, merged));
    // Lower bests never replace higher ones; counts add up.
    bests.highestLevel = 4;
    bests.longestRally = 40;
    ASSERT_TRUE(saveRecords(bests, 2, 5, merged));
    EXPECT_EQ(EndStderrCapture(), "");
    Records expected;
    expected.highestLevel = 12;
    expected.longestRally = 40;
    expected.gamesPlayed = 3;
    expected.pointsWon = 12;
    EXPECT_TRUE(sameRecords(merged, expected));
    EXPECT_TRUE(sameRecords(recordsNow(), expected));
    EXPECT_EQ(slurp(pathOf(SavedFile::Records)), recordsText(expected));
    // Only the two files: no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(pathOf(SavedFile::Records).parent_path()), {}), 1);
}

// Keys of another version are left alone: a warning, the known keys used, and
// the lines kept when the game writes the file again.
TEST_F(KeptFiles, UnknownKeysAreSaidOnceAndKeptInTheFile)
{
    plant(pathOf(SavedFile::Settings), "# mine\nfullscreen = yes\ncolour = red\n");
    Settings settings;
    BeginStderrCapture();
    EXPECT_EQ(loadSettings(settings, DamageNote::LeftToRepair), Kept::Read);
    const std::string said = EndStderrCapture();
    expectOneGameLine(said);
    EXPECT_NE(said.find("settings': line 3: unknown key 'colour' ignored"), std::string::npos) << said;
    EXPECT_TRUE(settings.fullScreen);
    EXPECT_FALSE(fs::exists(pathOf(SavedFile::Settings).string() + ".damaged"));

    settings.muted = true;
    ASSERT_TRUE(saveSettings(settings, {false, true}));
    Settings back;
    BeginStderrCapture();
    loadSettings(back, DamageNote::LeftToRepair);
    EndStderrCapture();
    EXPECT_TRUE(back.fullScreen && back.muted);
    ASSERT_EQ(back.otherLines.size(), 1u);
    EXPECT_EQ(back.otherLines[0], "colour = red");
}

// The player turns a controller's rumble off by hand; the game reads it, and
// writing its own changes keeps it so.
TEST_F(KeptFiles, RumbleOffIsReadAndKeptWhenTheGameWritesTheFile)
{
    plant(pathOf(SavedFile::Settings), "rumble = off\n");
    Settings settings;
    EXPECT_EQ(loadSettings(settings, DamageNote::SaidNow), Kept::Read);
    EXPECT_FALSE(settings.rumble);
    EXPECT_TRUE(Settings{}.rumble) << "rumble is on unless the file says otherwise";

    settings.fullScreen = true;
    ASSERT_TRUE(saveSettings(settings, {true, false}));
    Settings back;
    EXPECT_EQ(loadSettings(back, DamageNote::SaidNow), Kept::Read);
    EXPECT_TRUE(back.fullScreen);
    EXPECT_FALSE(back.rumble);
}

// A name planted where the temporary file goes (a symlink to another file, or
// one left by a killed game) is removed, never written through.
TEST_F(KeptFiles, APlantedTemporaryFileIsNeverFollowed)
{
    const fs::path folder = pathOf(SavedFile::Records).parent_path();
    fs::create_directories(folder);
    plant(scratch / "victim", "not the game's\n");
    fs::create_symlink(scratch / "victim", folder / ".records.new");
    Records merged;
    ASSERT_TRUE(saveRecords(Records{}, 2, 0, merged));
    EXPECT_EQ(slurp(scratch / "victim"), "not the game's\n");
    EXPECT_EQ(recordsNow().gamesPlayed, 2);
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / ".records.new")));
}

// Each damaged file: the start-up look takes what can be read and says
// nothing yet; the save that follows at once says it in one line naming the
// file and the fault, keeps the file aside as it was (its damaged line in it)
// and writes what could be read, with the defaults for the rest. The run after
// reads that back without a word.
TEST_F(KeptFiles, ADamagedFileKeepsWhatCouldBeReadAndIsWrittenAnewAtOnce)
{
    std::string garbage;
    for (int i = 0; i < 512; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
    const struct {
        const char* what;
        SavedFile file;
        std::string bytes;  // empty with folder: a folder stands there
        bool folder;
        const char* fault;
        Settings settings;  // what is still read
        Records records;
    } cases[] = {
        {"empty", SavedFile::Settings, "", false, ": empty;", {}, {}},
        {"truncated mid-line",
         SavedFile::Settings,
         "fullscreen = on\nmut",
         false,
         ": line 2 is not 'key = value';",
         {true, false, {}},
         {}},
        {"a value out of range beside an unknown key",
         SavedFile::Settings,
         "colour = red\nmuted = on\nfullscreen = perhaps\n",
         false,
         ": line 3: 'fullscreen' must be on or off, not 'perhaps';",
         {false, true, {"colour = red"}},
         {}},
        {"binary garbage", SavedFile::Records, garbage, false, ": binary data, not text;", {}, {}},
        {"10 MB", SavedFile::Records, std::string(10 << 20, '7'), false, ": larger than 64 KiB;", {}, {}},
        {"one bad count among good ones",
         SavedFile::Records,
         "highest_level = 5\nlongest_rally = 9\ngames_played = 7\npoints_won = -1\n",
         false,
         ": line 4: 'points_won' must be a whole number from 0 to 9223372036854775807, not '-1';",
         {},
         {5, 9, 7, 0, {}}},
        {"a huge number",
         SavedFile::Records,
         "highest_level = 99999999999999999999999\nlongest_rally = 7\n",
         false,
         ": line 1: 'highest_level' must be a whole number from 0 to 2147483647, not '99999999999999999999999'",
         {},
         {0, 7, 0, 0, {}}},
        {"a level just past an int",
         SavedFile::Records,
         "highest_level = 2147483648\n",
         false,
         "from 0 to 2147483647, not '2147483648'",
         {},
         {}},
        {"a folder in place of the file", SavedFile::Records, "", true, ": a folder stands in its place;", {}, {}},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        useFolders(scratch / std::to_string(number++));
        const fs::path path = pathOf(c.file);
        if (c.folder)
            fs::create_directories(path / "inside");
        else
            plant(path, c.bytes);
        const bool settingsFile = c.file == SavedFile::Settings;

        Settings settings;
        Records records;
        BeginStderrCapture();
        const Kept kept = settingsFile ? loadSettings(settings, DamageNote::LeftToRepair)
                                       : loadRecords(records, DamageNote::LeftToRepair);
        EXPECT_EQ(EndStderrCapture(), "");
        EXPECT_EQ(kept, Kept::Damaged);
        EXPECT_EQ(settings.fullScreen, c.settings.fullScreen);
        EXPECT_EQ(settings.muted, c.settings.muted);
        EXPECT_EQ(settings.otherLines, c.settings.otherLines);
        EXPECT_TRUE(sameRecords(records, c.records));

        BeginStderrCapture();
        Records merged;
        EXPECT_TRUE(settingsFile ? saveSettings(settings, {}) : saveRecords(records, 0, 0, merged));
        const std::string said = EndStderrCapture();
        expectOneGameLine(said);
        EXPECT_NE(said.find(inQuotes(path.string())), std::string::npos) << said;
        EXPECT_NE(said.find(c.fault), std::string::npos) << said;
        EXPECT_NE(said.find("kept as '" + path.string() + ".damaged'"), std::string::npos) << said;
        if (c.folder)
            EXPECT_TRUE(fs::is_directory(path.string() + ".damaged/inside"));
        else
            EXPECT_TRUE(slurp(path.string() + ".damaged") == c.bytes);
        EXPECT_EQ(slurp(path), settingsFile ? settingsText(c.settings) : recordsText(c.records));

        Settings after;
        Records recordsAfter;
        BeginStderrCapture();
        const Kept keptAfter =
            settingsFile ? loadSettings(after, DamageNote::SaidNow) : loadRecords(recordsAfter, DamageNote::SaidNow);
        const std::string saidAfter = EndStderrCapture();
        EXPECT_EQ(keptAfter, Kept::Read);
        EXPECT_EQ(saidAfter.find("defaults"), std::string::npos) << saidAfter;
        EXPECT_EQ(after.muted, c.settings.muted);
        EXPECT_EQ(after.otherLines, c.settings.otherLines);
        EXPECT_TRUE(sameRecords(recordsAfter, c.records));
    }
}

// A game's records never go below what it has seen counted, even where the
// file lost a value meanwhile: it started from 7 games and 3 points, played
// one more game and won two points, and the file's count of games is damaged.
TEST_F(KeptFiles, RecordsOnlyGoUpAcrossDamage)
{
    plant(pathOf(SavedFile::Records), "highest_level = 5\nlongest_rally = 9\ngames_played = ?\npoints_won = 3\n");
    Records bests{5, 9, 8, 5, {}};
    Records merged;
    BeginStderrCapture();
    ASSERT_TRUE(saveRecords(bests, 1, 2, merged));
    EndStderrCapture();
    EXPECT_TRUE(sameRecords(recordsNow(), bests));
}

// A second damaged file does not replace the copy of the first.
TEST_F(KeptFiles, EarlierDamagedCopiesAreNotOverwritten)
{
    const fs::path path = pathOf(SavedFile::Settings);
    plant(path.string() + ".damaged", "first\n");
    plant(path, "second\n");
    BeginStderrCapture();
    ASSERT_TRUE(saveSettings(Settings{}, {}));
    const std::string said = EndStderrCapture();
    EXPECT_NE(said.find("kept as '" + path.string() + ".damaged-2'"), std::string::npos) << said;
    EXPECT_EQ(slurp(path.string() + ".damaged"), "first\n");
    EXPECT_EQ(slurp(path.string() + ".damaged-2"), "second\n");
}

// A file its player cannot read is damaged: set aside and written anew. A
// folder its player cannot enter is one line, naming the folder, whichever
// file is in it; nothing is said of files nobody could see. Root reads every
// file, so the look is made by another user.
TEST_F(KeptFiles, WhatThePlayerCannotReadIsOneLine)
{
    const bool root = geteuid() == 0;
    const struct {
        const char* what;
        bool folderShut;  // else the settings file is unreadable
        const char* said;
    } cases[] = {
        {"an unreadable file", false, "settings': cannot be read (Permission denied); defaults used"},
        {"folders that cannot be entered", true, "cannot use the folder '"},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path here = scratch / std::to_string(number++);
        useFolders(here);
        const fs::path settings = pathOf(SavedFile::Settings);
        const fs::path records = pathOf(SavedFile::Records);
        plant(settings, "fullscreen = on\n");
        plant(records, "highest_level = 3\n");
        if (root) {
            // Folders the other user can reach, the game's folders theirs.
            for (fs::path p = settings.parent_path(); p != scratch.parent_path(); p = p.parent_path())
                fs::permissions(p, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
            for (fs::path p = records.parent_path(); p != here; p = p.parent_path())
                fs::permissions(p, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
            ASSERT_EQ(chown(settings.parent_path().c_str(), 65534, 65534), 0);
            ASSERT_EQ(chown(records.parent_path().c_str(), 65534, 65534), 0);
        }
        if (c.folderShut) {
            fs::permissions(settings.parent_path(), fs::perms::none);
            fs::permissions(records.parent_path(), fs::perms::none);
        } else {
            fs::permissions(settings, fs::perms::none);
        }
        const fs::path err = scratch / "stderr";
        const pid_t pid = fork();
        if (pid == 0) {
            const int out = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            dup2(out, STDERR_FILENO);
            if (root && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
            Settings read;
            Records readRecords;
            const Kept kept = loadSettings(read, DamageNote::LeftToRepair);
            loadRecords(readRecords, DamageNote::LeftToRepair);
            if (c.folderShut) _exit(kept == Kept::Unwritable && !read.fullScreen ? 0 : 91);
            _exit(kept == Kept::Damaged && saveSettings(read, {}) ? 0 : 92);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 90) GTEST_SKIP() << "cannot become another user here";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        const std::string said = slurp(err);
        if (c.folderShut) {
            EXPECT_EQ(said, "varnocle: cannot use the folder " + inQuotes(settings.parent_path()) +
                                ": Permission denied; the game keeps nothing there this run\n"
                                "varnocle: cannot use the folder " +
                                inQuotes(records.parent_path()) +
                                ": Permission denied; the game keeps nothing there this run\n");
            fs::permissions(settings.parent_path(), fs::perms::owner_all);
            EXPECT_EQ(slurp(settings), "fullscreen = on\n");
        } else {
            expectOneGameLine(said);
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
            EXPECT_TRUE(fs::exists(settings.string() + ".damaged"));
            EXPECT_EQ(slurp(settings), settingsText(Settings{}));
        }
    }
}

// A folder of the game's that is a plain file, or a plain file where the
// folders above it go: one line, naming it, for the start and for every save
// after; the file is left alone.
TEST_F(KeptFiles, AFolderThatIsAPlainFileIsOneLine)
{
    const struct {
        const char* what;
        const char* plainFile;  // under the scratch folder
        int lines;
    } cases[] = {
        {"the settings' folder", "config/varnocle", 1},
        {"XDG_CONFIG_HOME", "config", 1},
        {"both folders", "config/varnocle state/varnocle", 2},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path here = scratch / std::to_string(number++);
        useFolders(here);
        std::vector<fs::path> planted;
        for (std::string_view names = c.plainFile; !names.empty();) {
            const std::size_t space = std::min(names.find(' '), names.size());
            planted.push_back(here / std::string(names.substr(0, space)));
            names.remove_prefix(std::min(space + 1, names.size()));
            plant(planted.back(), "mine\n");
        }
        Settings settings;
        Records records;
        BeginStderrCapture();
        loadSettings(settings, DamageNote::LeftToRepair);
        loadRecords(records, DamageNote::LeftToRepair);
        const std::string said = EndStderrCapture();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.lines) << said;
        for (const fs::path& file : planted) {
            EXPECT_NE(said.find("varnocle: " + inQuotes(file) + " is not a folder; the game keeps nothing there"),
                      std::string::npos)
                << said;
            EXPECT_EQ(slurp(file), "mine\n");
        }
    }
}

// Reading never waits for a lock: another program holding both folders
// changes nothing of what start-up reads, nor does it say anything.
TEST_F(KeptFiles, ReadingTakesNoLock)
{
    plant(pathOf(SavedFile::Settings), "muted = on\n");
    plant(pathOf(SavedFile::Records), "highest_level = 4\n");
    int held[2];
    for (const SavedFile file : {SavedFile::Settings, SavedFile::Records}) {
        const int fd = open(pathOf(file).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(flock(fd, LOCK_EX), 0);
        held[file == SavedFile::Settings ? 0 : 1] = fd;
    }
    Settings settings;
    Records records;
    EXPECT_EQ(readBothAtStart(settings, records), "");
    EXPECT_TRUE(settings.muted);
    EXPECT_EQ(records.highestLevel, 4);
    for (const int fd : held) close(fd);
}

// Some editors begin a file with a UTF-8 byte-order mark: it is no damage, and
// the file reads as it would without it, this run and the next.
TEST_F(KeptFiles, AByteOrderMarkIsRead)
{
    const std::string mark = "\xEF\xBB\xBF";
    plant(pathOf(SavedFile::Settings), mark + "muted = on\r\n");
    plant(pathOf(SavedFile::Records), mark + "# mine\nhighest_level = 4\n");
    Settings settings;
    Records records;
    EXPECT_EQ(readBothAtStart(settings, records), "");
    EXPECT_TRUE(settings.muted);
    EXPECT_EQ(records.highestLevel, 4);

    settings.fullScreen = true;
    ASSERT_TRUE(saveSettings(settings, {true, false}));
    Settings after;
    loadSettings(after, DamageNote::SaidNow);
    EXPECT_TRUE(after.muted && after.fullScreen);
    EXPECT_FALSE(fs::exists(pathOf(SavedFile::Settings).string() + ".damaged"));
}

// The game never writes a file it would refuse to read: 64 KiB of settings,
// most of them unknown keys, then M. The oldest unknown keys go, in one line;
// the game's own keys and the newest unknown ones stay.
TEST_F(KeptFiles, TheWriterKeepsWithinWhatTheReaderTakes)
{
    std::string text = "muted = off\n";
    int keys = 0;
    while (text.size() < SAVED_FILE_LIMIT - 100) {
        ++keys;
        char line[64];
        std::snprintf(line, sizeof line, "key%05d = %040d\n", keys, keys);
        text += line;
    }
    text += "last = " + std::string(SAVED_FILE_LIMIT - text.size() - 8, 'x') + "\n";
    ASSERT_EQ(text.size(), SAVED_FILE_LIMIT);
    plant(pathOf(SavedFile::Settings), text);

    Settings settings;
    BeginStderrCapture();
    EXPECT_EQ(loadSettings(settings, DamageNote::LeftToRepair), Kept::Read);
    EndStderrCapture();
    settings.muted = true;
    BeginStderrCapture();
    ASSERT_TRUE(saveSettings(settings, {false, true}));
    const std::string said = EndStderrCapture();
    expectOneGameLine(said);
    EXPECT_NE(said.find("unknown keys left out, the oldest first (from 'key00001'), to keep the file within 64 KiB"),
              std::string::npos)
        << said;
    EXPECT_LE(fs::file_size(pathOf(SavedFile::Settings)), SAVED_FILE_LIMIT);

    Settings after;
    BeginStderrCapture();
    EXPECT_EQ(loadSettings(after, DamageNote::SaidNow), Kept::Read);
    const std::string saidAfter = EndStderrCapture();
    EXPECT_EQ(saidAfter.find("larger"), std::string::npos) << saidAfter;
    EXPECT_TRUE(after.muted);
    ASSERT_FALSE(after.otherLines.empty());
    EXPECT_EQ(after.otherLines.back().rfind("last = x", 0), 0u);
    EXPECT_NE(after.otherLines.front().rfind("key00001 ", 0), 0u);
}

// Two games at once: one pressed M, then the other, which still had the sound
// on, pressed F11. Each keeps its own change.
TEST_F(KeptFiles, SettingsOfTwoGamesMergeKeyByKey)
{
    Settings first;
    first.muted = true;
    ASSERT_TRUE(saveSettings(first, {false, true}));
    Settings second;
    second.fullScreen = true;
    ASSERT_TRUE(saveSettings(second, {true, false}));
    Settings after;
    EXPECT_EQ(loadSettings(after, DamageNote::SaidNow), Kept::Read);
    EXPECT_TRUE(after.fullScreen);
    EXPECT_TRUE(after.muted);
}

// A rewrite keeps what the player set up: the file's mode, and a link (as a
// dotfiles manager makes) stays a link, its target given the new text with
// nothing left beside it. The run after reads the change.
TEST_F(KeptFiles, ARewriteKeepsTheModeAndTheLink)
{
    const struct {
        const char* what;
        SavedFile file;
        fs::perms mode;
        int links;  // 0: the file itself; 1: a link to a file elsewhere; 2: a link to that link
    } cases[] = {
        {"settings of mode 0600", SavedFile::Settings, fs::perms::owner_read | fs::perms::owner_write, 0},
        {"records of mode 0600", SavedFile::Records, fs::perms::owner_read | fs::perms::owner_write, 0},
        {"settings read-only to all", SavedFile::Settings, fs::perms::owner_read | fs::perms::group_read, 0},
        {"settings linked from elsewhere", SavedFile::Settings,
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, 1},
        {"records through two links", SavedFile::Records, fs::perms::owner_read | fs::perms::owner_write, 2},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path here = scratch / std::to_string(number++);
        useFolders(here);
        const fs::path path = pathOf(c.file);
        const bool settingsFile = c.file == SavedFile::Settings;
        const fs::path target = c.links == 0 ? path : here / "dotfiles/varnocle" / path.filename();
        plant(target, settingsFile ? "muted = on\n" : "highest_level = 2\n");
        fs::permissions(target, c.mode);
        fs::create_directories(path.parent_path());
        if (c.links == 1) fs::create_symlink(target, path);
        if (c.links == 2) {
            fs::create_symlink(target, here / "dotfiles/link");
            fs::create_symlink("../../dotfiles/link", path);
        }

        Records merged;
        Settings settings;
        settings.fullScreen = true;
        ASSERT_TRUE(settingsFile ? saveSettings(settings, {true, false})
                                 : saveRecords(Records{3, 0, 0, 0, {}}, 0, 0, merged));
        EXPECT_EQ(fs::is_symlink(path), c.links > 0);
        EXPECT_EQ(fs::status(target).permissions(), c.mode);
        EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), {}), 1);
        Settings after;
        Records recordsAfter;
        settingsFile ? loadSettings(after, DamageNote::SaidNow) : loadRecords(recordsAfter, DamageNote::SaidNow);
        if (settingsFile)
            EXPECT_TRUE(after.fullScreen && after.muted);
        else
            EXPECT_EQ(recordsAfter.highestLevel, 3);
    }
}

// A damaged file behind a link is set aside beside itself, and the link
// leads to the new file.
TEST_F(KeptFiles, ADamagedFileBehindALinkStaysBehindIt)
{
    const fs::path path = pathOf(SavedFile::Settings);
    const fs::path target = scratch / "dotfiles/settings";
    plant(target, "muted = on\nfullscreen = sometimes\n");
    fs::create_directories(path.parent_path());
    fs::create_symlink(target, path);
    Settings settings;
    BeginStderrCapture();
    EXPECT_EQ(loadSettings(settings, DamageNote::LeftToRepair), Kept::Damaged);
    ASSERT_TRUE(saveSettings(settings, {}));
    const std::string said = EndStderrCapture();
    EXPECT_NE(said.find("kept as " + inQuotes(target.string() + ".damaged")), std::string::npos) << said;
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(slurp(target), settingsText(Settings{false, true, {}}));
    EXPECT_EQ(slurp(target.string() + ".damaged"), "muted = on\nfullscreen = sometimes\n");
}

// A link that dangles, or that cannot be followed, is said once and never
// written: the link stays as the player left it.
TEST_F(KeptFiles, ALinkOutOfReachIsSaidOnceAndNotWritten)
{
    const struct {
        const char* what;
        const char* to;  // the link's text; "" for a link to itself
        const char* said;
    } cases[] = {
        {"dangling", "../../dotfiles/settings", ", which does not exist; the game keeps nothing there this run\n"},
        {"a loop", "", ", which cannot be reached (Too many levels of symbolic links); the game keeps nothing"},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path here = scratch / std::to_string(number++);
        useFolders(here);
        const fs::path path = pathOf(SavedFile::Settings);
        const std::string to = c.to[0] == '\0' ? path.string() : c.to;
        fs::create_directories(path.parent_path());
        fs::create_symlink(to, path);
        Settings settings;
        settings.muted = true;
        BeginStderrCapture();
        EXPECT_EQ(loadSettings(settings, DamageNote::LeftToRepair), Kept::Unwritable);
        EXPECT_FALSE(saveSettings(settings, {false, true}));
        EXPECT_FALSE(saveSettings(settings, {false, true}));
        const std::string said = EndStderrCapture();
        expectOneGameLine(said);
        EXPECT_NE(said.find(inQuotes(path.string()) + " is a link to " + inQuotes(to) + c.said), std::string::npos)
            << said;
        EXPECT_EQ(fs::read_symlink(path), to);
        EXPECT_FALSE(fs::exists(here / "dotfiles"));
        EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), {}), 1);
    }
}

TEST_F(KeptFiles, WithoutAHomeTheGamePlaysOnAndSaysSoOnce)
{
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_STATE_HOME");
    Settings settings;
    Records records, merged;
    BeginStderrCapture();
    EXPECT_EQ(loadSettings(settings, DamageNote::LeftToRepair), Kept::Unwritable);
    EXPECT_EQ(loadRecords(records, DamageNote::LeftToRepair), Kept::Unwritable);
    EXPECT_FALSE(saveSettings(settings, {true, true}));
    EXPECT_FALSE(saveRecords(records, 1, 1, merged));
    EXPECT_EQ(EndStderrCapture(), "varnocle: HOME is not set: settings and records are not kept this run\n");
}

// Two games saving at once: every game and point of both is counted and the
// better of each record kept.
TEST_F(KeptFiles, TwoGamesSavingAtOnceLoseNothingOfEachOther)
{
    Records merged;
    Records start;
    start.highestLevel = 6;
    ASSERT_TRUE(saveRecords(start, 10, 100, merged));
    constexpr int SAVES = 25;
    pid_t games[2];
    for (int g = 0; g < 2; ++g) {
        games[g] = fork();
        if (games[g] == 0) {
            Records bests;
            bests.highestLevel = 3 + 4 * g;  // 3 and 7
            bests.longestRally = 20 - 5 * g;
            Records seen;
            bool all = true;
            for (int i = 0; i < SAVES; ++i) all = saveRecords(bests, 1, 2, seen) && all;
            _exit(all ? 0 : 1);
        }
    }
    for (const pid_t pid : games) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const Records now = recordsNow();
    EXPECT_EQ(now.highestLevel, 7);
    EXPECT_EQ(now.longestRally, 20);
    EXPECT_EQ(now.gamesPlayed, 10 + 2 * SAVES);
    EXPECT_EQ(now.pointsWon, 100 + 4 * SAVES);
}

// A writer killed at each step of its write: the old file or the new one is
// there, whole; a temporary file it leaves does not stop the next write.
TEST_F(KeptFiles, AWriterKilledAtAnyStepLeavesTheOldFileOrTheNewWhole)
{
    const std::vector<std::string> trace = {"strace", "-f", "-qq", "-o", "/dev/null"};
    std::vector<std::string> probe = trace;
    probe.push_back("true");
    const int traced = runProgram(probe);
    if (traced == 127) FAIL() << "strace is missing: run tools/dev.sh deps";
    if (traced != 0) GTEST_SKIP() << "strace cannot trace processes here";

    // One game more each time, killed where the injection says.
    const auto saveKilledAt = [&](const std::string& call, const std::string& when) {
        std::vector<std::string> words = trace;
        words.insert(words.end(), {"-e", "trace=" + call, "-e", "inject=" + call + ":signal=SIGKILL:when=" + when,
                                   VARNOCLE_SAVE_RECORDS, "0", "0", "1", "0"});
        return runProgram(words);
    };
    Records merged;
    ASSERT_TRUE(saveRecords(Records{}, 1, 0, merged));
    std::int64_t games = 1;
    const struct {
        const char* call;
        const char* when;
        bool committed;
    } steps[] = {
        {"flock", "1", false},     // taking the lock
        {"write", "1", false},     // the temporary file made, nothing in it
        {"fsync", "1", false},     // written, not yet synced
        {"renameat", "1", false},  // synced, not yet in place
        {"fsync", "2", true},      // in place, the folder not yet synced
        {"flock", "2", true},      // unlocking
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.call) + " " + step.when);
        EXPECT_EQ(saveKilledAt(step.call, step.when), 128 + SIGKILL);
        ASSERT_TRUE(fs::exists(pathOf(SavedFile::Records)));
        const std::int64_t now = recordsNow().gamesPlayed;
        EXPECT_EQ(now, step.committed ? games + 1 : games);
        games = now;
    }
    // Killed at each open in turn (the loader's, the folder's, the file's, the
    // temporary one's) until one run gets through.
    for (int open = 1;; ++open) {
        ASSERT_LT(open, 200) << "never got through";
        const int status = saveKilledAt("openat", std::to_string(open));
        const std::int64_t now = recordsNow().gamesPlayed;
        EXPECT_EQ(now, status == 0 ? games + 1 : games) << "killed at open " << open;
        games = now;
        if (status == 0) break;
    }
    EXPECT_EQ(runProgram({VARNOCLE_SAVE_RECORDS, "0", "0", "1", "0"}), 0);
    EXPECT_EQ(recordsNow().gamesPlayed, games + 1);
    EXPECT_FALSE(fs::exists(pathOf(SavedFile::Records).parent_path() / ".records.new"));
}

// A real full disk and then a read-only one, on a small tmpfs in a mount
// namespace of this test's own: the game says so once and the old file stays.
TEST_F(KeptFiles, AFullOrReadOnlyDiskLeavesTheOldFileWhole)
{
    if (unshare(CLONE_NEWNS) != 0)
        GTEST_SKIP() << "cannot make a mount namespace to mount a small tmpfs in: " << std::strerror(errno);
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "cannot make the mounts private: " << std::strerror(errno);
    const fs::path small = scratch / "small";
    fs::create_directory(small);
    if (mount("varnocle-test", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    mounted = true;
    useFolders(small);

    Records merged;
    Records bests;
    bests.highestLevel = 5;
    ASSERT_TRUE(saveRecords(bests, 3, 9, merged));
    const std::string before = slurp(pathOf(SavedFile::Records));
    {
        // Everything left taken.
        std::ofstream filler(small / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    bests.highestLevel = 9;
    BeginStderrCapture();
    EXPECT_FALSE(saveRecords(bests, 1, 1, merged));
    EXPECT_FALSE(saveRecords(bests, 1, 1, merged));
    const std::string full = EndStderrCapture();
    expectOneGameLine(full);
    EXPECT_NE(full.find("records': No space left on device; the records are not kept"), std::string::npos) << full;
    EXPECT_EQ(slurp(pathOf(SavedFile::Records)), before);
    EXPECT_FALSE(fs::exists(pathOf(SavedFile::Records).parent_path() / ".records.new"));

    fs::remove(small / "filler");
    ASSERT_EQ(mount("varnocle-test", small.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0)
        << std::strerror(errno);
    Settings settings;
    settings.fullScreen = true;
    BeginStderrCapture();
    EXPECT_FALSE(saveSettings(settings, {true, false}));
    EXPECT_FALSE(saveSettings(settings, {true, false}));
    EXPECT_FALSE(saveRecords(bests, 1, 1, merged));
    const std::string readOnly = EndStderrCapture();
    EXPECT_NE(readOnly.find("Read-only file system; the settings are not kept\n"), std::string::npos) << readOnly;
    EXPECT_NE(readOnly.find("Read-only file system; the records are not kept\n"), std::string::npos) << readOnly;
    EXPECT_EQ(std::count(readOnly.begin(), readOnly.end(), '\n'), 2) << readOnly;
    EXPECT_EQ(slurp(pathOf(SavedFile::Records)), before);
    Records back;
    EXPECT_EQ(loadRecords(back, DamageNote::SaidNow), Kept::Read);
    EXPECT_EQ(back.highestLevel, 5);
}
