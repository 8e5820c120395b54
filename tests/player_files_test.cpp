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
#include "platform/presentation.h"
#include "platform/sound.h"
#include "support/file_bytes.h"
#include "support/game_setup.h"
#include "support/input_events.h"

namespace fs = std::filesystem;

TEST(PlayerFiles, TheGameStartsAsTheSettingsSayAndKeepsOnlyThePlayersChanges)
{
    std::string pattern = (fs::temp_directory_path() / "varnocle-player-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path scratch = pattern;
    setenv("HOME", (scratch / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (scratch / "state").c_str(), 1);
    const fs::path settings = scratch / "config/varnocle/settings";
    fs::create_directories(settings.parent_path());

    std::ofstream(settings) << "muted = on\n";
    loadPlayerFiles();
    EXPECT_TRUE(SoundMuted());
    closePlayerFiles();

    std::ofstream(settings) << "fullscreen = on\nmuted = off\n";
    loadPlayerFiles();
    EXPECT_FALSE(SoundMuted());
    SetSoundMuted(true);  // as --mute does, for this run only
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
    SetSoundMuted(false);
    watchForPlayerFiles();
    SetSoundMuted(true);
    watchForPlayerFiles();
    closePlayerFiles();
    EXPECT_EQ(slurp(settings), settingsText(Settings{false, true, {}}));
    fs::remove_all(scratch);
}
