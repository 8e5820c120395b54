// The player's files on Windows: in %APPDATA%\Varnocle, under a profile folder
// whose name is not ASCII; written whole; a damaged file moved aside; a
// read-only file replaced and kept read-only; games saving at once merged
// through the lock; a write that fails said once, the old file left whole; the
// replays in their own folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/kept_files.h"
#include "platform/local_time.h"
#include "platform/saved_files.h"
#include "platform/stderr_capture.h"
#include "platform/win32/wide_text.h"
#include "support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

void plant(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

fs::path pathOf(SavedFile file)
{
    std::string fault;
    return fs::path(wideFromUtf8(SavedFilePath(file, fault)));
}

class SavedFilesWindows : public ::testing::Test {
   protected:
    fs::path scratch;

    void SetUp() override
    {
        // A profile named as many players' are: not ASCII, with a space.
        scratch = fs::temp_directory_path() / (L"varnocle-files-" + std::to_wstring(GetCurrentProcessId()));
        fs::remove_all(scratch);
        appData = scratch / L"J\u00f6rg \u0141\u00f3d\u017a" / L"AppData" / L"Roaming";
        fs::create_directories(appData);
        SetEnvironmentVariableW(L"APPDATA", appData.c_str());
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    fs::path appData;
};

// Runs the record-saving helper as many times at once as there are argument
// lists, and gives their exit codes.
std::vector<DWORD> runSaversAtOnce(const std::vector<std::wstring>& arguments)
{
    // Beside this program.
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring program =
        (fs::path(std::wstring(self, length)).parent_path() / wideFromUtf8(VARNOCLE_SAVE_RECORDS)).wstring();
    std::vector<PROCESS_INFORMATION> started;
    for (const std::wstring& words : arguments) {
        std::wstring line = L"\"" + program + L"\" " + words;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &process)) {
            CloseHandle(process.hThread);
            started.push_back(process);
        } else {
            ADD_FAILURE() << "cannot start " << VARNOCLE_SAVE_RECORDS << ": " << windowsErrorText(GetLastError());
        }
    }
    std::vector<DWORD> codes;
    for (const PROCESS_INFORMATION& process : started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hProcess);
        codes.push_back(code);
    }
    return codes;
}

}  // namespace

TEST_F(SavedFilesWindows, FilesLiveInAppDataAndReadBackWhole)
{
    EXPECT_EQ(pathOf(SavedFile::Settings), appData / L"Varnocle" / L"settings");
    EXPECT_EQ(pathOf(SavedFile::Records), appData / L"Varnocle" / L"records");

    BeginStderrCapture();
    Settings settings;
    settings.fullScreen = true;
    ASSERT_TRUE(saveSettings(settings, {true, true}));
    Records bests, merged;
    bests.highestLevel = 9;
    ASSERT_TRUE(saveRecords(bests, 2, 5, merged));
    bests.highestLevel = 4;
    ASSERT_TRUE(saveRecords(bests, 1, 1, merged));
    Settings back;
    Records records;
    EXPECT_EQ(loadSettings(back, DamageNote::SaidNow), Kept::Read);
    EXPECT_EQ(loadRecords(records, DamageNote::SaidNow), Kept::Read);
    EXPECT_EQ(EndStderrCapture(), "");

    EXPECT_TRUE(back.fullScreen);
    EXPECT_FALSE(back.muted);
    EXPECT_EQ(records.highestLevel, 9);
    EXPECT_EQ(records.gamesPlayed, 3);
    EXPECT_EQ(records.pointsWon, 6);
    EXPECT_EQ(slurp(pathOf(SavedFile::Settings)), settingsText(back));
    // The two files and the lock, no temporary file left behind.
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(appData / L"Varnocle"))
        names.push_back(entry.path().filename().wstring());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L".lock", L"records", L"settings"}));
}

TEST_F(SavedFilesWindows, ADamagedFileIsMovedAsideAndNeverOverAnEarlierOne)
{
    const fs::path settings = pathOf(SavedFile::Settings);
    for (const char* damage : {"fullscreen = on\nmuted = perhaps\n", "\x01\x02\x03 binary"}) {
        plant(settings, damage);
        Settings read;
        BeginStderrCapture();
        EXPECT_EQ(loadSettings(read, DamageNote::LeftToRepair), Kept::Damaged);
        EXPECT_TRUE(saveSettings(read, {}));
        const std::string said = EndStderrCapture();
        EXPECT_EQ(said.rfind("varnocle: ", 0), 0u) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        EXPECT_FALSE(read.muted);
        EXPECT_EQ(slurp(settings), settingsText(read));
    }
    EXPECT_EQ(slurp(settings.wstring() + L".damaged"), "fullscreen = on\nmuted = perhaps\n");
    EXPECT_EQ(slurp(settings.wstring() + L".damaged-2"), "\x01\x02\x03 binary");
}

// The player made the settings read-only (Windows moves nothing over such a
// file): the game's change still goes in, and the file stays read-only.
TEST_F(SavedFilesWindows, AReadOnlyFileIsReplacedAndStaysReadOnly)
{
    const fs::path settings = pathOf(SavedFile::Settings);
    Settings chosen;
    ASSERT_TRUE(saveSettings(chosen, {true, true}));
    ASSERT_TRUE(SetFileAttributesW(settings.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    chosen.muted = true;
    BeginStderrCapture();
    EXPECT_TRUE(saveSettings(chosen, {false, true}));
    EXPECT_EQ(EndStderrCapture(), "");
    EXPECT_EQ(slurp(settings), settingsText(chosen));
    EXPECT_EQ(GetFileAttributesW(settings.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    SetFileAttributesW(settings.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Twelve games saving at the same moment: every game and point counted, the
// best of each record kept.
TEST_F(SavedFilesWindows, GamesSavingAtOnceLoseNothingOfEachOther)
{
    constexpr int GAMES = 12;
    std::vector<std::wstring> arguments;
    for (int g = 0; g < GAMES; ++g) arguments.push_back(g % 2 ? L"7 10 1 2" : L"3 20 1 2");
    for (const DWORD code : runSaversAtOnce(arguments)) EXPECT_EQ(code, 0u);
    Records now;
    BeginStderrCapture();
    loadRecords(now, DamageNote::SaidNow);
    EXPECT_EQ(EndStderrCapture(), "");
    EXPECT_EQ(now.highestLevel, 7);
    EXPECT_EQ(now.longestRally, 20);
    EXPECT_EQ(now.gamesPlayed, GAMES);
    EXPECT_EQ(now.pointsWon, 2 * GAMES);
}

// A write that fails (here a folder stands where the temporary file goes,
// as a full disk would fail it): said once, and the old file stays whole.
TEST_F(SavedFilesWindows, AFailedWriteIsSaidOnceAndTheOldFileStaysWhole)
{
    Records merged, bests;
    ASSERT_TRUE(saveRecords(bests, 4, 4, merged));
    const fs::path records = pathOf(SavedFile::Records);
    const std::string before = slurp(records);
    fs::create_directory(records.parent_path() / L".records.new");
    BeginStderrCapture();
    EXPECT_FALSE(saveRecords(bests, 1, 1, merged));
    EXPECT_FALSE(saveRecords(bests, 1, 1, merged));
    const std::string said = EndStderrCapture();
    EXPECT_EQ(said.rfind("varnocle: ", 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "said more than once: " << said;
    EXPECT_EQ(slurp(records), before);
}

// The replays: in replays\ beside the records, written whole under their
// folder's lock (refused without it), listed by their suffix alone, read whole
// up to a limit, removed.
TEST_F(SavedFilesWindows, ReplaysAreKeptListedReadAndRemovedInTheirFolder)
{
    std::string fault;
    EXPECT_EQ(fs::path(wideFromUtf8(ReplayFolderPath(fault))), appData / L"Varnocle" / L"replays");
    EXPECT_FALSE(WriteReplayFile("early.replay", "bytes", fault));
    EXPECT_NE(fault.find("not locked"), std::string::npos) << fault;

    ASSERT_TRUE(LockReplayFolder(fault)) << fault;
    const std::string tape(100000, '\x7f');
    ASSERT_TRUE(WriteReplayFile("2026-01-02_03-04-05.replay", "old", fault)) << fault;
    ASSERT_TRUE(WriteReplayFile("2026-01-02_03-04-05.replay", tape, fault)) << fault;
    ASSERT_TRUE(WriteReplayFile("\u00e9t\u00e9.replay", "summer", fault)) << fault;
    plant(appData / L"Varnocle" / L"replays" / L"notes.txt", "not a replay");
    std::vector<std::string> names = ReplayFileNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"2026-01-02_03-04-05.replay", "\u00e9t\u00e9.replay"}));

    const std::string path = ReplayFolderPath(fault) + "\\2026-01-02_03-04-05.replay";
    const SavedText whole = ReadWholeFile(path, tape.size());
    EXPECT_EQ(whole.state, SavedState::Read);
    EXPECT_EQ(whole.text, tape);
    const SavedText cut = ReadWholeFile(path, tape.size() - 1);
    EXPECT_EQ(cut.state, SavedState::Damaged);
    EXPECT_EQ(cut.fault, "larger than 97 KiB");
    EXPECT_EQ(ReadWholeFile(path + ".gone", tape.size()).state, SavedState::Missing);

    ASSERT_TRUE(RemoveReplayFile("\u00e9t\u00e9.replay", fault)) << fault;
    EXPECT_FALSE(RemoveReplayFile("\u00e9t\u00e9.replay", fault));
    EXPECT_NE(fault.find("\u00e9t\u00e9.replay"), std::string::npos) << fault;
    UnlockReplayFolder();
    EXPECT_EQ(ReplayFileNames(), (std::vector<std::string>{"2026-01-02_03-04-05.replay"}));
}

// The replays are named by the local time: no colon, which Windows refuses in
// a name, and dates past 2038 too.
TEST(LocalTimeWindows, DatesAreReadableAndReachPast2038)
{
    for (const std::int64_t seconds : {std::int64_t{0}, std::int64_t{1800000000}, std::int64_t{4102488000}}) {
        const std::string text = LocalDateTime(seconds);
        ASSERT_EQ(text.size(), 19u) << text;
        EXPECT_EQ(text[4], '-');
        EXPECT_EQ(text[10], ' ');
        EXPECT_EQ(text[13], ':');
    }
    EXPECT_EQ(LocalDateTime(4102488000).substr(0, 10), "2100-01-01");
}
