// What the game tells the player about the player's files, the sound device or
// a controller: the very line of stderr, kept for the menu, and shown at the
// foot of the picture for a few seconds, nowhere else, changing nothing of the
// game's state.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/notices.h"
#include "app/player_files.h"
#include "core/random.h"
#include "game/game_state.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/stderr_capture.h"
#include "support/desktop_probe.h"
#include "support/game_setup.h"
#include "support/input_events.h"

namespace fs = std::filesystem;

namespace {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;
constexpr int FOOT = 100;  // the rows at the foot where notices may show

// The frame after the state and generator given, as the screen shows it, and
// the state it leaves.
std::vector<std::uint8_t> frameFrom(const GameState& state, std::int32_t random, GameState& after)
{
    game = state;
    SeedRandom(random);
    EXPECT_TRUE(runFrame());
    after = game;
    const SDL_Rect area = windowOnScreen(gameXWindow());
    return screenPixels(SDL_Rect{area.x, area.y, WIDTH, HEIGHT});
}

}  // namespace

TEST(Notices, AFolderThatCannotBeUsedIsSaidOnStderrKeptAndShownAtTheFootOnly)
{
    DriveClock(100000);
    startTestGame(777);
    acceptOnlyInjectedInput();
    ASSERT_TRUE(runFrame());
    const GameState start = game;
    const std::int32_t random = RandomState();
    GameState plain;
    const std::vector<std::uint8_t> without = frameFrom(start, random, plain);

    // The settings' folder is a plain file.
    const fs::path scratch = fs::temp_directory_path() / ("varnocle-notices-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    std::ofstream(scratch / "varnocle") << "mine\n";
    setenv("XDG_CONFIG_HOME", scratch.c_str(), 1);
    setenv("XDG_STATE_HOME", (scratch / "state").c_str(), 1);
    const int before = noticeCount();
    BeginStderrCapture();
    loadPlayerFiles();
    closePlayerFiles();
    const std::string said = EndStderrCapture();
    ASSERT_EQ(noticeCount(), before + 1);
    EXPECT_EQ("varnocle: " + std::string(noticeText(before)) + "\n", said);
    EXPECT_NE(std::string(noticeText(before)).find("is not a folder"), std::string::npos);

    GameState noticed;
    const std::vector<std::uint8_t> with = frameFrom(start, random, noticed);
    EXPECT_EQ(addToStateDigest(STATE_DIGEST_START, noticed), addToStateDigest(STATE_DIGEST_START, plain))
        << "the notice changed the game's state";
    int changed = 0, outside = 0;
    for (std::size_t i = 0; i < with.size(); i += 3) {
        if (with[i] == without[i] && with[i + 1] == without[i + 1] && with[i + 2] == without[i + 2]) continue;
        ++changed;
        outside += static_cast<int>(i / 3 / WIDTH) < HEIGHT - FOOT;
    }
    EXPECT_GT(changed, 500);
    EXPECT_EQ(outside, 0);

    // Shown for its time, then gone from the picture, still listed.
    DriveClock(100000 + NOTICE_SHOWN_MILLISECONDS);
    GameState later;
    EXPECT_EQ(frameFrom(start, random, later), without);
    EXPECT_EQ(noticeCount(), before + 1);
    ReleaseClock();
    fs::remove_all(scratch);
}

// A file dropped on the window pauses the game through the rules' own read of
// the window (so the run's replay has it), and is there to take, once.
TEST(Notices, AFileDroppedOnTheWindowPausesTheGameAndIsTakenOnce)
{
    DriveClock(100000);
    startTestGame(778);
    acceptOnlyInjectedInput();
    ASSERT_TRUE(runFrame());
    ASSERT_EQ(game.paused, 0);
    pushDroppedFile("/somewhere/a run.replay");
    ASSERT_TRUE(runFrame());
    EXPECT_EQ(game.paused, 1);
    std::string path;
    EXPECT_TRUE(TakeDroppedFile(path));
    EXPECT_EQ(path, "/somewhere/a run.replay");
    EXPECT_FALSE(TakeDroppedFile(path));
    ReleaseClock();
}
