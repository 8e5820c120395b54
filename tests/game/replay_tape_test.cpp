// Replays: a scripted game recorded and played back, checked and watched, goes
// the same way after every frame, whatever the clock and the player's devices
// do meanwhile; a game that goes another way is caught at its frame and field;
// damaged files are refused in one line; the last runs and the record run are
// kept, the oldest removed; checkpoints reach the disk every minute and at a
// pause.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/main_loop.h"
#include "app/player_files.h"
#include "app/replay_files.h"
#include "app/replay_format.h"
#include "app/replay_viewer.h"
#include "game/delta_runs.h"
#include "game/game_state.h"
#include "game/replay_tape.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/presentation.h"
#include "platform/saved_files.h"
#include "platform/window.h"
#include "support/file_bytes.h"
#include "support/game_invariants.h"
#include "support/game_setup.h"
#include "support/gl_test.h"
#include "support/input_events.h"

namespace fs = std::filesystem;

namespace {

constexpr int RECORDED_FRAMES = 1500;
// Watched, a frame is drawn whole: a shorter game, which goes through the
// viewer's every step all the same.
constexpr int WATCHED_FRAMES = 240;

struct Recording {
    Replay replay;
    std::vector<GameState> states;  // after each frame
    int levels = 0;
    int pausedFrames = 0;
    int lightningFrames = 0;
    int patterns = 0;  // one bit per level target pattern played
};

// The player follows the ball with the mouse and a wobble, lets points
// through for a while, holds the button now and then, climbs with A and
// pauses with P.
void playWithTheMouse(int frame)
{
    int y = static_cast<int>(game.ballY) + ((frame / 40) % 3 - 1) * 9;
    if (frame >= 900 && frame < 1000) y += 250;  // lets a point through
    pushMouseMotion(100, std::clamp(y, 0, 767));
    if (frame % 150 == 0) pushMouseButton(SDL_BUTTON_LEFT, (frame / 150) % 3 == 2);
    if (frame == 5 || frame == 1100 || frame == 1300) tapKey(SDLK_a);
    if (frame == 1150 || frame == 1200) tapKey(SDLK_p);
    if (frame == 1180) tapKey(SDLK_a);  // while paused
}

// The player steers with the keys alone: the arrows held towards the ball, S
// tapped, Space held to boost. The keys move the pointer the rules read.
void playWithTheKeys(int frame)
{
    const bool down = game.ballY > game.playerPaddleY + 20.0f;
    const bool up = game.ballY < game.playerPaddleY - 20.0f;
    pushKey(SDLK_DOWN, down);
    pushKey(SDLK_UP, up);
    if (frame % 50 == 0) tapKey(SDLK_s);
    if (frame % 100 == 0) pushKey(SDLK_SPACE, (frame / 100) % 2 == 1);
}

// A game recorded, played by the given player on a clock that crosses the
// 32-bit wrap, then ended with Escape.
Recording recordGame(int frames, void (*play)(int frame))
{
    Recording recording;
    std::uint32_t clock = 0x7FFFFFFFu - 9000u;
    DriveClock(clock);
    startTapeRecording();
    startTestGame(tapedSeed());
    acceptOnlyInjectedInput();
    // What is recorded is what the rules read; the pixels are the rendering
    // tests' business.
    drawOnlyOnePixel();
    for (int frame = 0; frame < frames; ++frame) {
        play(frame);
        EXPECT_TRUE(runFrame()) << "frame " << frame;
        recording.states.push_back(game);
        recording.levels = std::max(recording.levels, game.level);
        recording.pausedFrames += game.paused;
        recording.lightningFrames += game.bonusState == 1;
        recording.patterns |= 1 << (game.level % 7);
        DriveClock(clock += frame % 3 == 2 ? 16u : 17u);
    }
    tapKey(SDLK_ESCAPE);
    EXPECT_FALSE(runFrame());
    drawEveryPixel();
    // Nothing held over into the next game.
    pushMouseButton(SDL_BUTTON_LEFT, false);
    for (const SDL_Keycode key : {SDLK_UP, SDLK_DOWN, SDLK_SPACE}) pushKey(key, false);
    PumpInputEvents();
    recording.replay = recordedReplay();
    stopTape();
    return recording;
}

// Through the file's bytes and back, as a replay on disk would be.
Replay throughTheFile(const Replay& replay)
{
    Replay read;
    std::string fault;
    EXPECT_TRUE(readReplayBytes(replayFileBytes(replay), read, fault)) << fault;
    return read;
}

// Input the game must not see while a replay plays: the pointer all over the
// place, the boost button, A and P, and a clock of its own.
void stirThePlayersDevices(std::mt19937& noise, bool keysToo)
{
    pushMouseMotion(static_cast<int>(noise() % 1024), static_cast<int>(noise() % 768));
    if (noise() % 7 == 0) pushMouseButton(SDL_BUTTON_LEFT, noise() % 2 == 0);
    if (keysToo && noise() % 50 == 0) tapKey(SDLK_p);
    if (noise() % 50 == 0) tapKey(SDLK_a);
    DriveClock(static_cast<std::uint32_t>(noise()));
}

class ReplayPlayback : public ::testing::Test {
   protected:
    static Recording* recording;
    static Recording* shortRecording;

    static void SetUpTestSuite()
    {
        recording = new Recording(recordGame(RECORDED_FRAMES, playWithTheMouse));
        shortRecording = new Recording(recordGame(WATCHED_FRAMES, playWithTheMouse));
    }
    static void TearDownTestSuite()
    {
        delete recording;
        delete shortRecording;
        recording = shortRecording = nullptr;
    }
    void TearDown() override
    {
        stopTape();
        ShowFrames(true);
        KeepFrameOffScreen(false);
        ReleaseClock();
        expectNoGLError("end of test");
    }

    // Starts the game from the replay's seed, as --replay does.
    static void startPlayback(const Replay& replay)
    {
        startTapePlayback(replay);
        startTestGame(tapedSeed());
        acceptOnlyInjectedInput();
    }
};
Recording* ReplayPlayback::recording = nullptr;
Recording* ReplayPlayback::shortRecording = nullptr;

TEST_F(ReplayPlayback, TheScriptedGameWentThroughTheGamesStates)
{
    ASSERT_FALSE(HasFailure());
    EXPECT_GE(recording->levels, 3);
    EXPECT_GT(recording->pausedFrames, 0);
    EXPECT_GT(recording->lightningFrames, 0) << "the bonus lightning reads the clock 60 times a frame";
    EXPECT_GT(recording->patterns & 0b1110, 0) << "a target pattern that follows the clock";
    EXPECT_EQ(recording->replay.frames, static_cast<std::uint32_t>(RECORDED_FRAMES));
    EXPECT_TRUE(recording->replay.ended);
    EXPECT_GE(shortRecording->levels, 1) << "the watched game's target follows the clock";
}

TEST_F(ReplayPlayback, CheckedTheGameIsTheSameAfterEveryFrame)
{
    const Replay replay = throughTheFile(recording->replay);
    startPlayback(replay);
    ShowFrames(false);
    std::mt19937 noise(7);
    while (tapePlaying()) {
        stirThePlayersDevices(noise, true);
        const bool goesOn = runFrame();
        const std::uint32_t frame = playedFrames();
        if (goesOn) {
            ASSERT_TRUE(sameGameState(recording->states[frame - 1], game)) << "frame " << frame;
        }
    }
    EXPECT_EQ(tapeDifference(), "");
    EXPECT_EQ(playedFrames(), static_cast<std::uint32_t>(RECORDED_FRAMES));
}

TEST_F(ReplayPlayback, WatchedTheGameIsTheSameAfterEveryFrameWhateverTheViewerDoes)
{
    const Recording& watched = *shortRecording;
    startPlayback(throughTheFile(watched.replay));
    KeepFrameOffScreen(true);
    std::mt19937 noise(8);
    int pausedSteps = 0;
    int fastSteps = 0;
    for (int step = 0;; ++step) {
        // The viewer pauses for a while, then plays four times faster with the
        // right arrow and then with the right button (the frames in between
        // drawn through one pixel).
        if (step == 20 || step == 30) tapKey(SDLK_p);
        if (step == 40) pushKey(SDLK_RIGHT, true);
        if (step == 60) pushKey(SDLK_RIGHT, false);
        if (step == 60) pushMouseButton(SDL_BUTTON_RIGHT, true);
        if (step == 80) pushMouseButton(SDL_BUTTON_RIGHT, false);
        stirThePlayersDevices(noise, false);
        const std::uint32_t before = playedFrames();
        const bool goesOn = watchReplayStep();
        const std::uint32_t frame = playedFrames();
        pausedSteps += frame == before && goesOn;
        fastSteps += frame == before + 4;
        if (frame > 0 && goesOn) {
            ASSERT_TRUE(sameGameState(watched.states[frame - 1], game)) << "frame " << frame;
        }
        if (!goesOn) break;
    }
    EXPECT_FALSE(replayStoppedByViewer());
    EXPECT_EQ(tapeDifference(), "");
    EXPECT_EQ(playedFrames(), static_cast<std::uint32_t>(WATCHED_FRAMES));
    EXPECT_EQ(pausedSteps, 10);
    EXPECT_EQ(fastSteps, 40);
}

// Keys move the pointer the rules read, a step a frame: what they did is on the
// tape as the mouse's would be, and plays back without them.
TEST_F(ReplayPlayback, AGameSteeredByKeysPlaysBackWithoutThem)
{
    const Recording keys = recordGame(600, playWithTheKeys);
    float lowest = keys.states.front().playerPaddleY;
    float highest = lowest;
    for (const GameState& state : keys.states) {
        lowest = std::min(lowest, state.playerPaddleY);
        highest = std::max(highest, state.playerPaddleY);
    }
    EXPECT_GT(highest - lowest, 100.0f) << "the keys moved the paddle";

    startPlayback(throughTheFile(keys.replay));
    ShowFrames(false);
    while (tapePlaying()) {
        const bool goesOn = runFrame();
        if (goesOn) {
            ASSERT_TRUE(sameGameState(keys.states[playedFrames() - 1], game)) << "frame " << playedFrames();
        }
    }
    EXPECT_EQ(tapeDifference(), "");
}

// What a replay says when the game goes another way than recorded: the
// frame, and the read or the field where it first shows.
TEST_F(ReplayPlayback, AGameThatGoesAnotherWaySaysTheFrameAndTheField)
{
    // The last ten frames hold no level-up, which would roll new tints anyway.
    ASSERT_EQ(recording->states[RECORDED_FRAMES - 11].level, recording->states[RECORDED_FRAMES - 1].level);
    struct Case {
        std::uint32_t after;
        void (*change)();
        const char* said;
    };
    const Case cases[] = {
        {100, [] { game.paused = 1; },
         "frame 101: the game read whether the window is in play 0 times, the recording 1 time"},
        {RECORDED_FRAMES - 10, [] { game.tintA.r = 0.75f; }, "frame 1500: tintA.r is 0.75 here and "},
    };
    const Replay replay = throughTheFile(recording->replay);
    for (const Case& c : cases) {
        startPlayback(replay);
        ShowFrames(false);
        while (tapePlaying()) {
            runFrame();
            if (playedFrames() == c.after) c.change();
        }
        const std::string said = tapeDifference();
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
        stopTape();
    }
}

// Plays a replay back without showing it, as --check does: empty when every
// frame went as recorded.
std::string checkedDifference(const Replay& replay)
{
    startTapePlayback(replay);
    startTestGame(tapedSeed());
    ShowFrames(false);
    while (tapePlaying()) runFrame();
    ShowFrames(true);
    std::string difference = tapeDifference();
    if (playedFrames() != replay.frames) difference += " (played " + std::to_string(playedFrames()) + ")";
    stopTape();
    return difference;
}

// The replay in the folder once it has the given number of frames, waiting a
// while for the writer thread.
Replay replayOnDisk(const fs::path& folder, std::uint32_t frames)
{
    Replay replay;
    for (int attempt = 0; attempt < 400; ++attempt) {
        std::error_code missing;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, missing)) {
            std::string fault;
            if (readReplayBytes(slurp(entry.path()), replay, fault) && replay.frames == frames) return replay;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "no replay of " << frames << " frames in " << folder << " (the last one has " << replay.frames
                  << ")";
    return replay;
}

// A replay the game wrote plays the same game in every later build and on
// every system. The stored one is the scripted game above, recorded on Linux;
// after an intended change of the rules, VARNOCLE_UPDATE_REFERENCE=1 writes it
// anew.
TEST_F(ReplayPlayback, TheStoredReplayStillPlaysTheSameGame)
{
    const fs::path stored = fs::path(__FILE__).parent_path().parent_path() / "data" / "scripted.replay";
    const char* update = std::getenv("VARNOCLE_UPDATE_REFERENCE");
    if (update != nullptr && std::string(update) == "1") {
        Replay replay = recording->replay;
        replay.gameVersion = VARNOCLE_VERSION;
        replay.startTime = 1800000000;
        std::ofstream(stored, std::ios::binary) << replayFileBytes(replay);
    }
    Replay replay;
    std::string fault;
    ASSERT_TRUE(readReplayFile(stored.string(), replay, fault)) << fault << " (VARNOCLE_UPDATE_REFERENCE=1 writes it)";
    EXPECT_EQ(replay.frames, static_cast<std::uint32_t>(RECORDED_FRAMES));
    EXPECT_EQ(checkedDifference(replay), "");
}

TEST(ReplayCheckpoints, TheRunReachesTheDiskEveryMinuteAtAPauseAndAtTheEnd)
{
    std::string pattern = (fs::temp_directory_path() / "varnocle-checkpoints-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path scratch = pattern;
    setenv("HOME", (scratch / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (scratch / "state").c_str(), 1);
    const fs::path folder = scratch / "state/varnocle/replays";

    std::uint32_t clock = 5000000;
    DriveClock(clock);
    loadPlayerFiles();
    startTapeRecording();
    startTestGame(tapedSeed());
    acceptOnlyInjectedInput();
    drawOnlyOnePixel();
    restorePlayerWindow();
    auto play = [&clock](int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            pushMouseMotion(100, static_cast<int>(game.ballY));
            ASSERT_TRUE(runFrame());
            watchForPlayerFiles();
            DriveClock(clock += 17);
        }
    };
    play(50);
    // A minute after the start, the frame that finds it so hands the run over.
    DriveClock(clock += REPLAY_CHECKPOINT_MILLISECONDS);
    play(1);
    const Replay minute = replayOnDisk(folder, 51);
    EXPECT_FALSE(minute.ended);
    // Nothing more until the next minute, or a pause.
    play(30);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    replayOnDisk(folder, 51);
    tapKey(SDLK_p);
    play(1);
    replayOnDisk(folder, 82);
    tapKey(SDLK_p);
    play(10);
    tapKey(SDLK_ESCAPE);
    EXPECT_FALSE(runFrame());
    closePlayerFiles();
    drawEveryPixel();
    const Replay last = replayOnDisk(folder, 92);
    EXPECT_TRUE(last.ended);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "one file for the run";
    stopTape();
    ReleaseClock();

    // A checkpoint plays back as far as it goes, like the whole run.
    EXPECT_EQ(checkedDifference(minute), "");
    EXPECT_EQ(checkedDifference(last), "");
    fs::remove_all(scratch);
}

TEST(ReplayTape, DeltaRunsGiveBackEverySequence)
{
    const std::vector<std::vector<std::uint32_t>> sequences = {
        {},
        {0, 0, 0, 0, 0},
        {5},
        {0x7FFFFFF0u, 0x80000001u, 0x80000012u, 0xFFFFFFFFu, 0, 17},  // across both wraps
        {0, 0x80000000u, 0, 0x7FFFFFFFu, 0xFFFFFFFFu},                // the largest steps
        {100, 117, 134, 150, 167, 184, 200, 200, 200, 3, 3},
    };
    for (const std::vector<std::uint32_t>& sequence : sequences) {
        DeltaRunWriter writer;
        for (const std::uint32_t value : sequence) appendDeltaRun(writer, value);
        const std::vector<std::uint8_t> bytes = closedDeltaRuns(writer);
        DeltaRunReader reader = readDeltaRuns(bytes);
        std::vector<std::uint32_t> back;
        std::uint32_t value = 0;
        while (nextDeltaRun(reader, value)) back.push_back(value);
        EXPECT_EQ(back, sequence);
        EXPECT_TRUE(deltaRunsDone(reader));
    }
    // A value that stands still costs a few bytes however long it does.
    DeltaRunWriter still;
    for (int frame = 0; frame < 1000000; ++frame) appendDeltaRun(still, 0);
    EXPECT_LE(closedDeltaRuns(still).size(), 4u);
}

// A small replay of two frames, as bytes.
std::string smallReplayFile()
{
    Replay replay;
    replay.gameVersion = "1.0.0";
    replay.startTime = 1800000000;
    replay.seed = 4660;
    replay.frames = 2;
    replay.highestLevel = 3;
    DeltaRunWriter writer;
    appendDeltaRun(writer, 17);
    appendDeltaRun(writer, 34);
    for (auto& stream : replay.streams) stream = closedDeltaRuns(writer);
    return replayFileBytes(replay);
}

TEST(ReplayFiles, DamagedFilesAreRefusedInOneLineNamingTheFault)
{
    const std::string good = smallReplayFile();
    Replay replay;
    std::string fault;
    ASSERT_TRUE(readReplayBytes(good, replay, fault)) << fault;
    EXPECT_EQ(replay.frames, 2u);
    EXPECT_EQ(replay.gameVersion, "1.0.0");

    const std::size_t headerEnd =
        20 + (static_cast<unsigned char>(good[18]) | static_cast<unsigned char>(good[19]) << 8);
    auto changed = [&good](std::size_t at) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
        return bytes;
    };
    std::string newer = good;
    newer[16] = 2;
    struct Case {
        const char* what;
        std::string bytes;
        const char* fault;
    };
    const Case cases[] = {
        {"cut in the magic", good.substr(0, 9), "it is cut short"},
        {"cut in the header", good.substr(0, 40), "it is cut short"},
        {"cut in the tape", good.substr(0, good.size() - 10), "it is cut short"},
        {"cut before the last checksum byte", good.substr(0, good.size() - 1), "it is cut short"},
        {"a byte changed in the header", changed(30), "it is damaged (its header's checksum does not match)"},
        {"a byte changed in the tape", changed(headerEnd + 6), "it is damaged (its checksum does not match)"},
        {"a byte changed in the checksum", changed(good.size() - 2), "it is damaged (its checksum does not match)"},
        {"a byte more", good + "x", "it is damaged (1 bytes follow its end)"},
        {"a newer format", newer,
         "it comes from a newer version of the game (replay format 2; this one plays formats up to 1)"},
        {"a text file", "highest_level = 3\n", "it is no replay"},
        {"a PNG", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\0'), "it is no replay"},
        {"an empty file", "", "it is no replay"},
    };
    for (const Case& c : cases) {
        fault.clear();
        EXPECT_FALSE(readReplayBytes(c.bytes, replay, fault)) << c.what;
        EXPECT_EQ(fault, c.fault) << c.what;
    }

    // The line says which file.
    std::string pattern = (fs::temp_directory_path() / "varnocle-replay-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path cut = fs::path(pattern) / "cut.replay";
    std::ofstream(cut, std::ios::binary) << good.substr(0, 50);
    EXPECT_FALSE(readReplayFile(cut.string(), replay, fault));
    EXPECT_EQ(fault, "cannot play '" + cut.string() + "': it is cut short");
    EXPECT_FALSE(readReplayFile((fs::path(pattern) / "none.replay").string(), replay, fault));
    EXPECT_EQ(fault, "cannot play '" + (fs::path(pattern) / "none.replay").string() + "': there is no such file");
    fs::remove_all(pattern);
}

class ReplayKeeping : public ::testing::Test {
   protected:
    fs::path scratch;
    fs::path folder;

    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "varnocle-replays-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
        setenv("HOME", (scratch / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (scratch / "state").c_str(), 1);
        folder = scratch / "state/varnocle/replays";
    }
    void TearDown() override
    {
        fs::remove_all(scratch);
    }

    // The start times of the replays in the folder, oldest first.
    std::vector<std::int64_t> keptStarts()
    {
        std::vector<std::int64_t> starts;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            Replay replay;
            std::string fault;
            EXPECT_TRUE(readReplayHeader(slurp(entry.path()), replay, fault)) << entry.path() << ": " << fault;
            starts.push_back(replay.startTime);
        }
        std::sort(starts.begin(), starts.end());
        return starts;
    }
};

// Runs an hour apart, one a run; the run started at hour 2 reached level 5,
// the others level 1, until the run at hour 13 reaches level 7.
TEST_F(ReplayKeeping, TheLastTenAndTheRecordRunAreKept)
{
    auto keepRun = [](int hour, int level) {
        Replay replay;
        replay.startTime = 1800000000 + 3600 * hour;
        replay.frames = 100;
        replay.highestLevel = level;
        std::string name;
        EXPECT_TRUE(keepReplay(replay, name));
        EXPECT_FALSE(name.empty());
        return name;
    };
    auto hours = [](int first, int last) {
        std::vector<std::int64_t> starts;
        for (int hour = first; hour <= last; ++hour) starts.push_back(1800000000 + 3600 * hour);
        return starts;
    };
    for (int hour = 1; hour <= 10; ++hour) keepRun(hour, hour == 2 ? 5 : 1);
    EXPECT_EQ(keptStarts(), hours(1, 10));
    // The eleventh removes the oldest.
    keepRun(11, 1);
    EXPECT_EQ(keptStarts(), hours(2, 11));
    // The record run stays beyond ten.
    keepRun(12, 5);
    std::vector<std::int64_t> expected = hours(3, 12);
    expected.insert(expected.begin(), 1800000000 + 3600 * 2);
    EXPECT_EQ(keptStarts(), expected);
    // Until a better run replaces it.
    keepRun(13, 7);
    EXPECT_EQ(keptStarts(), hours(4, 13));

    // A checkpoint of a run writes over the run's own file; a file the game
    // cannot read is left alone and counts for nothing.
    std::ofstream(folder / "planted.replay") << "not ours";
    Replay replay;
    replay.startTime = 1800000000 + 3600 * 14;
    replay.frames = 50;
    std::string name;
    ASSERT_TRUE(keepReplay(replay, name));
    replay.frames = 80;
    const std::string first = name;
    ASSERT_TRUE(keepReplay(replay, name));
    EXPECT_EQ(name, first);
    EXPECT_TRUE(fs::exists(folder / "planted.replay"));
    fs::remove(folder / "planted.replay");
    EXPECT_EQ(keptStarts(), hours(5, 14));
    std::string fault;
    ASSERT_TRUE(readReplayHeader(slurp(folder / name), replay, fault)) << fault;
    EXPECT_EQ(replay.frames, 80u);
}

}  // namespace
