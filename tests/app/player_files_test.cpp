// The game with its player's files: it starts muted and in full screen where
// the settings say so, and writes back the player's own changes while it runs,
// not a mute it was only started with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/kept_files.h"
#include "app/main_loop.h"
#include "app/player_files.h"
#include "app/records.h"
#include "audio/sound_output.h"
#include "platform/presentation.h"
#include "platform/sound.h"
#include "platform/stderr_capture.h"
#include "support/file_bytes.h"
#include "support/game_setup.h"
#include "support/input_events.h"

namespace fs = std::filesystem;

namespace {

// A scratch home of the test's own for the game's files.
fs::path useScratchHome(const char* name)
{
    std::string pattern = (fs::temp_directory_path() / name).string() + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return {};
    const fs::path scratch = pattern;
    setenv("HOME", (scratch / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (scratch / "state").c_str(), 1);
    return scratch;
}

// A run of the game from its start to its end, with the keys pressed in it
// one frame apart; gives what it said of its files on stderr (the window is
// up first: what its drivers say is not the files').
std::string playRun(std::initializer_list<SDL_Keycode> keys)
{
    startTestGame(99);
    BeginStderrCapture();
    loadPlayerFiles();
    acceptOnlyInjectedInput();
    restorePlayerWindow();
    for (const SDL_Keycode key : keys) {
        tapKey(key);
        runFrame();
        watchForPlayerFiles();
    }
    closePlayerFiles();
    return EndStderrCapture();
}

}  // namespace

TEST(PlayerFiles, TheGameStartsAsTheSettingsSayAndKeepsOnlyThePlayersChanges)
{
    const fs::path scratch = useScratchHome("varnocle-player-files");
    ASSERT_FALSE(scratch.empty());
    const fs::path settings = scratch / "config/varnocle/settings";
    fs::create_directories(settings.parent_path());

    std::ofstream(settings) << "muted = on\n";
    loadPlayerFiles();
    EXPECT_TRUE(soundMuted());
    closePlayerFiles();

    std::ofstream(settings) << "fullscreen = on\nmuted = off\n";
    loadPlayerFiles();
    EXPECT_FALSE(soundMuted());
    setSoundMuted(true);  // as --mute does, for this run only
    startTestGame(99);
    acceptOnlyInjectedInput();
    restorePlayerWindow();
    EXPECT_TRUE(FullScreen());

    // F11 through the event path leaves full screen; the file says so, and
    // not the mute of this run.
    tapKey(SDLK_F11);
    ASSERT_TRUE(runFrame());
    watchForPlayerFiles();
    EXPECT_FALSE(FullScreen());
    for (int frame = 0; frame < 100 && slurp(settings).find("fullscreen = off") == std::string::npos; ++frame) {
        ASSERT_TRUE(runFrame());
        watchForPlayerFiles();
    }
    EXPECT_EQ(slurp(settings), settingsText(Settings{false, false, {}}));

    // The player's own mute is kept (M toggles it twice here).
    setSoundMuted(false);
    watchForPlayerFiles();
    setSoundMuted(true);
    watchForPlayerFiles();
    closePlayerFiles();
    EXPECT_EQ(slurp(settings), settingsText(Settings{false, true, {}}));
    fs::remove_all(scratch);
}

// Records with one bad value keep the rest: a run with no new record leaves
// them in a new file at once (the damaged one kept aside as it was), and a run
// that reaches a new level counts the games the file held.
TEST(PlayerFiles, DamagedRecordsKeepWhatTheyHeldAcrossRuns)
{
    const fs::path scratch = useScratchHome("varnocle-player-records");
    ASSERT_FALSE(scratch.empty());
    const fs::path records = scratch / "state/varnocle/records";
    const std::string damaged = "highest_level = 5\nlongest_rally = 9\ngames_played = 7\npoints_won = -1\n";
    fs::create_directories(records.parent_path());
    std::ofstream(records) << damaged;

    const std::string said = playRun({SDLK_p});
    EXPECT_EQ(said, "varnocle: '" + records.string() +
                        "': line 4: 'points_won' must be a whole number from 0 to 9223372036854775807, not '-1'; "
                        "defaults used for what could not be read, the file is kept as '" +
                        records.string() + ".damaged'\n");
    EXPECT_EQ(slurp(records.string() + ".damaged"), damaged);
    EXPECT_EQ(slurp(records), recordsText(Records{5, 9, 7, 0, {}}));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(printRecords(), 0);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("highest level reached  5\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("games played           7\n"), std::string::npos) << printed;

    EXPECT_EQ(playRun({SDLK_a, SDLK_a, SDLK_a, SDLK_a, SDLK_a, SDLK_a}), "");
    EXPECT_EQ(slurp(records), recordsText(Records{6, 9, 7, 0, {}}));
    fs::remove_all(scratch);
}
