// The pause menu, worked through SDL's own event path as a player works it: by
// the keys and by the mouse; a controller's d-pad, A and B are tried in
// tests/platform/game_controllers_test.cpp. What it does to the game goes
// through the rules' own reads, so the run it was used in still plays back
// from its replay, frame for frame; a replay watched from it leaves the run
// exactly where it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/pause_menu.h"
#include "app/pause_menu_seams.h"
#include "app/player_files.h"
#include "app/replay_format.h"
#include "audio/sound_output.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/live_reads.h"
#include "game/replay_tape.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/presentation.h"
#include "platform/window.h"
#include "render/scene_target.h"
#include "support/game_invariants.h"
#include "support/game_setup.h"
#include "support/gl_test.h"
#include "support/input_events.h"

namespace fs = std::filesystem;

namespace {

class PauseMenuTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "varnocle-menu-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
            saved.push_back(std::getenv(name) != nullptr ? std::getenv(name) : "");
        setenv("HOME", (scratch / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (scratch / "state").c_str(), 1);
        clock = 500000;
        DriveClock(clock);
        startTapeRecording();
        startTestGame(tapedSeed());
        acceptOnlyInjectedInput();
        // The rules' reads are what counts here, and the menu's own: its
        // pixels are the screenshots' and the shell test's.
        drawOnlyOnePixel();
        pushMouseMotion(100, 384);
        usePauseMenu(true);
    }
    void TearDown() override
    {
        usePauseMenu(false);
        stopTape();
        pushMouseButton(SDL_BUTTON_LEFT, false);
        PumpInputEvents();
        ResetInputState();
        setSoundMuted(false);
        setMenuVolume(MENU_VOLUME_STEPS);
        setPlayerRumble(true);
        drawEveryPixel();
        ReleaseClock();
        const char* const names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"};
        for (std::size_t i = 0; i < saved.size(); ++i) {
            if (saved[i].empty())
                unsetenv(names[i]);
            else
                setenv(names[i], saved[i].c_str(), 1);
        }
        fs::remove_all(scratch);
    }

    // One pass of the game's loop: the frame, then the menu between frames.
    bool step()
    {
        DriveClock(clock += 17);
        const bool goesOn = runFrame();
        states.push_back(game);
        updatePauseMenu();
        return goesOn;
    }

    // Frames of play with the mouse following the ball.
    void play(int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            pushMouseMotion(100, static_cast<int>(std::clamp(game.ballY, 0.0f, 767.0f)));
            ASSERT_TRUE(step());
        }
    }

    fs::path scratch;
    std::vector<std::string> saved;
    std::uint32_t clock = 0;
    std::vector<GameState> states;  // after every frame of the run
};

// Plays the run's replay back with no menu at all: every frame's state must
// be the one the run had.
void expectTheRunPlaysBack(const Replay& recorded, const std::vector<GameState>& states)
{
    Replay replay;
    std::string fault;
    ASSERT_TRUE(readReplayBytes(replayFileBytes(recorded), replay, fault)) << fault;
    usePauseMenu(false);
    startTapePlayback(replay);
    startTestGame(tapedSeed());
    while (tapePlaying()) {
        const bool goesOn = runFrame();
        const std::uint32_t frame = playedFrames();
        if (goesOn && frame >= 1 && frame <= states.size()) {
            ASSERT_TRUE(sameGameState(states[frame - 1], game)) << "frame " << frame;
        }
    }
    EXPECT_EQ(tapeDifference(), "");
    EXPECT_EQ(playedFrames(), recorded.frames);
}

// The middle of the row's band down the middle of the frame, where the pointer
// moves to select it: the pointer is put there, and the menu must say so.
int rowY(int row)
{
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < 768; ++y) {
        if (pauseMenuRowUnder(512, y) != row) continue;
        if (top < 0) top = y;
        bottom = y;
    }
    if (top < 0) {
        ADD_FAILURE() << "no place on the frame selects row " << row;
        return -1;
    }
    const int y = (top + bottom) / 2;
    pushMouseMotion(512, y);
    updatePauseMenu();
    EXPECT_EQ(pauseMenuSelected(), row) << "the pointer over row " << row << " did not select it";
    return y;
}

}  // namespace

// P opens the menu on Resume; the arrows, Enter and Backspace walk it, and
// every choice does what it says; the A key, P and Escape keep their meaning.
TEST_F(PauseMenuTest, TheKeysWalkTheMenuAndItsChoicesDoWhatTheySay)
{
    play(60);
    tapKey(SDLK_p);
    ASSERT_TRUE(step());
    ASSERT_EQ(game.paused, 1);
    EXPECT_EQ(pauseMenuScreen(), MenuScreen::Main);
    EXPECT_EQ(pauseMenuRowText(pauseMenuSelected()), "Resume");

    struct Case {
        const char* what;
        std::vector<SDL_Keycode> keys;
        MenuScreen screen;
        const char* selected;  // the selected row's text
    };
    const Case walk[] = {
        {"down to Records", {SDLK_DOWN}, MenuScreen::Main, "Records"},
        {"into Records", {SDLK_RETURN}, MenuScreen::Records, "Back"},
        {"back from Records", {SDLK_BACKSPACE}, MenuScreen::Main, "Records"},
        {"up past the top goes round to Quit", {SDLK_UP, SDLK_UP}, MenuScreen::Main, "Quit"},
        {"down round to Resume", {SDLK_DOWN}, MenuScreen::Main, "Resume"},
        {"into Controls",
         {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN},
         MenuScreen::Controls,
         "Back"},
        {"Back chosen", {SDLK_RETURN}, MenuScreen::Main, "Controls"},
        {"rumble off", {SDLK_UP, SDLK_UP, SDLK_RETURN}, MenuScreen::Main, "Controller rumble: off"},
        {"into Sound", {SDLK_UP, SDLK_RETURN}, MenuScreen::Sound, "Volume   < 10 >  of 10"},
        {"three steps down, one up",
         {SDLK_LEFT, SDLK_LEFT, SDLK_LEFT, SDLK_RIGHT},
         MenuScreen::Sound,
         "Volume   <  8 >  of 10"},
        {"mute", {SDLK_DOWN, SDLK_RETURN}, MenuScreen::Sound, "Sound: muted"},
        {"unmute with M, the rules' own key", {SDLK_m}, MenuScreen::Sound, "Sound: on"},
        {"back", {SDLK_BACKSPACE}, MenuScreen::Main, "Sound"},
    };
    for (const Case& c : walk) {
        for (const SDL_Keycode key : c.keys) {
            tapKey(key);
            ASSERT_TRUE(step()) << c.what;
        }
        EXPECT_EQ(pauseMenuScreen(), c.screen) << c.what;
        EXPECT_EQ(pauseMenuRowText(pauseMenuSelected()), c.selected) << c.what;
        EXPECT_EQ(game.paused, 1) << c.what;
    }
    EXPECT_FALSE(playerRumble());
    EXPECT_EQ(menuVolume(), 8);
    EXPECT_FALSE(soundMuted());

    // The A key still moves up a level under the menu, and Enter on Resume is P.
    const int level = game.level;
    tapKey(SDLK_a);
    ASSERT_TRUE(step());
    EXPECT_EQ(game.level, level + 1);
    for (const SDL_Keycode key : {SDLK_UP, SDLK_UP, SDLK_UP, SDLK_RETURN}) {
        tapKey(key);
        ASSERT_TRUE(step());
    }
    ASSERT_TRUE(step());
    EXPECT_EQ(game.paused, 0) << "Enter on Resume did not resume";
    play(60);

    // Backspace on the main screen resumes too; Quit ends the game as Escape does.
    tapKey(SDLK_p);
    ASSERT_TRUE(step());
    tapKey(SDLK_BACKSPACE);
    ASSERT_TRUE(step());
    ASSERT_TRUE(step());
    EXPECT_EQ(game.paused, 0) << "Backspace did not resume";
    play(30);
    tapKey(SDLK_p);
    ASSERT_TRUE(step());
    tapKey(SDLK_UP);
    tapKey(SDLK_RETURN);
    ASSERT_TRUE(step());
    EXPECT_FALSE(step()) << "Quit did not end the game";

    const Replay replay = recordedReplay();
    EXPECT_TRUE(replay.ended);
    expectTheRunPlaysBack(replay, states);
}

// The pointer selects what it passes over and a click chooses; a click, or a
// button held through Resume, never reaches the game as the boost.
TEST_F(PauseMenuTest, TheMouseWorksTheMenuAndItsButtonNeverBoosts)
{
    play(40);
    tapKey(SDLK_p);
    ASSERT_TRUE(step());

    const int records = rowY(1);
    pushMouseMotion(512, records);
    pushMouseButton(SDL_BUTTON_LEFT, true);
    ASSERT_TRUE(step());
    EXPECT_FALSE(liveMouseButtonDown(1)) << "the button held on the menu is the game's boost";
    pushMouseButton(SDL_BUTTON_LEFT, false);
    ASSERT_TRUE(step());
    EXPECT_EQ(pauseMenuScreen(), MenuScreen::Records);
    const int back = rowY(pauseMenuRowCount() - 1);
    pushMouseButton(SDL_BUTTON_LEFT, true);
    pushMouseButton(SDL_BUTTON_LEFT, false);
    ASSERT_TRUE(step());
    EXPECT_EQ(pauseMenuScreen(), MenuScreen::Main);
    EXPECT_GT(back, records);

    // The volume row: a click left of the middle lowers it, right of it raises it.
    pushMouseMotion(512, rowY(3));
    pushMouseButton(SDL_BUTTON_LEFT, true);
    pushMouseButton(SDL_BUTTON_LEFT, false);
    ASSERT_TRUE(step());
    ASSERT_EQ(pauseMenuScreen(), MenuScreen::Sound);
    const int volumeY = rowY(0);
    for (const int x : {300, 300, 700}) {
        pushMouseMotion(x, volumeY);
        pushMouseButton(SDL_BUTTON_LEFT, true);
        pushMouseButton(SDL_BUTTON_LEFT, false);
        ASSERT_TRUE(step());
    }
    EXPECT_EQ(menuVolume(), MENU_VOLUME_STEPS - 1);
    tapKey(SDLK_BACKSPACE);
    ASSERT_TRUE(step());

    // Resume clicked and held: no boost until the button is let go.
    pushMouseMotion(512, rowY(0));
    pushMouseButton(SDL_BUTTON_LEFT, true);
    ASSERT_TRUE(step());
    ASSERT_TRUE(step());
    ASSERT_EQ(game.paused, 0) << "a click on Resume did not resume";
    EXPECT_FALSE(liveMouseButtonDown(1)) << "the click on Resume boosts";
    play(5);
    pushMouseButton(SDL_BUTTON_LEFT, false);
    ASSERT_TRUE(step());
    pushMouseButton(SDL_BUTTON_LEFT, true);
    ASSERT_TRUE(step());
    EXPECT_TRUE(liveMouseButtonDown(1)) << "a press after the menu's is the game's again";
    pushMouseButton(SDL_BUTTON_LEFT, false);
    play(20);
    tapKey(SDLK_ESCAPE);
    EXPECT_FALSE(step());
    expectTheRunPlaysBack(recordedReplay(), states);
}

// A short run of another seed, as a replay file's bytes.
std::string anotherRun(std::uint32_t& clock, std::int64_t startTime, std::int64_t highestLevel)
{
    stopTape();
    DriveClock(clock = 900000);
    startTapeRecording();
    startTestGame(tapedSeed());
    for (int frame = 0; frame < 200; ++frame) {
        pushMouseMotion(100, static_cast<int>(std::clamp(game.ballY, 0.0f, 767.0f)));
        DriveClock(clock += 17);
        EXPECT_TRUE(runFrame());
    }
    tapKey(SDLK_ESCAPE);
    EXPECT_FALSE(runFrame());
    Replay other = recordedReplay();
    other.gameVersion = VARNOCLE_VERSION;
    other.startTime = startTime;
    other.highestLevel = highestLevel;
    stopTape();
    return replayFileBytes(other);
}

// A replay watched from the menu plays to its end and leaves the run where it
// was: its state, its generator, its landscape and its tape, which then plays
// back as matched across the visit.
TEST_F(PauseMenuTest, AReplayWatchedFromTheMenuLeavesTheRunWhereItWas)
{
    const fs::path folder = scratch / "state" / "varnocle" / "replays";
    fs::create_directories(folder);
    std::ofstream(folder / "2023-11-14_22-13-20.replay", std::ios::binary) << anotherRun(clock, 1700000000, 2);

    // The run, from its start.
    states.clear();
    DriveClock(clock = 500000);
    startTapeRecording();
    startTestGame(tapedSeed());
    const GLuint landscape = backgroundNormalTexture;
    play(120);
    tapKey(SDLK_p);
    ASSERT_TRUE(step());
    tapKey(SDLK_DOWN);
    tapKey(SDLK_DOWN);
    tapKey(SDLK_RETURN);
    ASSERT_TRUE(step());
    ASSERT_EQ(pauseMenuScreen(), MenuScreen::Replays);
    // Back a screen and in again, and the arrows pressed on the way: those
    // presses were the menu's, and neither stop nor seek the replay watched.
    tapKey(SDLK_BACKSPACE);
    tapKey(SDLK_RIGHT);
    ASSERT_TRUE(step());
    ASSERT_EQ(pauseMenuScreen(), MenuScreen::Main);
    tapKey(SDLK_RETURN);
    ASSERT_TRUE(step());
    ASSERT_EQ(pauseMenuScreen(), MenuScreen::Replays);
    const std::string row = pauseMenuRowText(pauseMenuSelected());
    EXPECT_NE(row.find("2023-11-1"), std::string::npos) << row;
    EXPECT_NE(row.find("best"), std::string::npos) << "the record run is not marked: " << row;

    const GameState before = game;
    const std::int32_t generator = RandomState();
    const std::uint32_t frames = recordedFrames();
    tapKey(SDLK_RETURN);
    updatePauseMenu();  // watches it whole, between two frames
    // Its header claims a record its play never made (so that the list marks
    // it): the check says so, and that it played as recorded all the same.
    EXPECT_EQ(pauseMenuMessage().rfind("replay matched, but the header's records differ: 200 frames", 0), 0u)
        << pauseMenuMessage();
    EXPECT_TRUE(sameGameState(before, game)) << "the run's state changed";
    EXPECT_EQ(RandomState(), generator) << "the run's generator changed";
    EXPECT_EQ(recordedFrames(), frames) << "the replay's frames went on the run's tape";
    EXPECT_TRUE(tapeRecording());
    EXPECT_EQ(backgroundNormalTexture, landscape);
    EXPECT_EQ(pauseMenuScreen(), MenuScreen::Replays);

    tapKey(SDLK_p);
    ASSERT_TRUE(step());
    ASSERT_EQ(game.paused, 0);
    play(120);

    // A file handed over during play (one dropped on the window): the game
    // pauses as P pauses it, and the file is played, or refused in one line.
    watchFromPauseMenu((folder / "missing.replay").string());
    ASSERT_TRUE(step());
    EXPECT_EQ(game.paused, 1);
    EXPECT_NE(pauseMenuMessage().find("there is no such file"), std::string::npos) << pauseMenuMessage();
    watchFromPauseMenu((folder / "2023-11-14_22-13-20.replay").string());
    ASSERT_TRUE(step());
    EXPECT_EQ(pauseMenuMessage().rfind("replay matched, but the header's records differ: 200 frames", 0), 0u)
        << pauseMenuMessage();
    tapKey(SDLK_p);
    ASSERT_TRUE(step());
    ASSERT_EQ(game.paused, 0);
    play(60);
    tapKey(SDLK_ESCAPE);
    EXPECT_FALSE(step());
    expectTheRunPlaysBack(recordedReplay(), states);
}

// A folder with more runs than the panel has rows scrolls with the selection;
// a file that cannot be read is listed and cannot be chosen; one damaged after
// the list was read is refused in one line, and the run goes on where it was.
TEST_F(PauseMenuTest, ALongListScrollsAndABadFileIsOneLineAndTheRunGoesOn)
{
    const fs::path folder = scratch / "state" / "varnocle" / "replays";
    fs::create_directories(folder);
    const std::string bytes = anotherRun(clock, 1600000000, 1);
    for (int i = 0; i < 12; ++i)
        std::ofstream(folder / ("run-" + std::to_string(10 + i) + ".replay"), std::ios::binary) << bytes;
    std::ofstream(folder / "damaged.replay", std::ios::binary) << bytes.substr(0, 100);

    states.clear();
    DriveClock(clock = 500000);
    startTapeRecording();
    startTestGame(tapedSeed());
    play(30);
    tapKey(SDLK_p);
    ASSERT_TRUE(step());
    for (const SDL_Keycode key : {SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}) {
        tapKey(key);
        ASSERT_TRUE(step());
    }
    ASSERT_EQ(pauseMenuScreen(), MenuScreen::Replays);
    // The heading, twelve runs, the damaged file, Back.
    ASSERT_EQ(pauseMenuRowCount(), 15);
    EXPECT_EQ(pauseMenuRowText(13), "'damaged.replay' cannot be read");
    // Down from the last run skips the damaged file to Back, shown and pointed at.
    for (int i = 0; i < 11; ++i) tapKey(SDLK_DOWN);
    ASSERT_TRUE(step());
    EXPECT_EQ(pauseMenuSelected(), 12);
    tapKey(SDLK_DOWN);
    ASSERT_TRUE(step());
    EXPECT_EQ(pauseMenuSelected(), 14);
    rowY(14);
    EXPECT_EQ(pauseMenuRowUnder(512, 0), -1);

    // Round to the newest run, then cut short under the menu's feet.
    tapKey(SDLK_DOWN);
    ASSERT_TRUE(step());
    ASSERT_EQ(pauseMenuSelected(), 1);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "damaged.replay") fs::resize_file(entry.path(), 100);
    const GameState before = game;
    const std::uint32_t frames = recordedFrames();
    tapKey(SDLK_RETURN);
    ASSERT_TRUE(step());
    EXPECT_NE(pauseMenuMessage().find("cannot play '"), std::string::npos) << pauseMenuMessage();
    EXPECT_NE(pauseMenuMessage().find("it is cut short"), std::string::npos) << pauseMenuMessage();
    EXPECT_EQ(game.paused, 1);
    EXPECT_EQ(recordedFrames(), frames + 1);
    EXPECT_EQ(game.ballX, before.ballX);
    tapKey(SDLK_p);
    ASSERT_TRUE(step());
    play(30);
    tapKey(SDLK_ESCAPE);
    EXPECT_FALSE(step());
    expectTheRunPlaysBack(recordedReplay(), states);
}
