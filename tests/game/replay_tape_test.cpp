// Replays: a scripted game recorded and played back, checked and watched, goes
// the same way after every frame, whatever the clock and the player's devices
// do meanwhile; a game that goes another way is caught at its frame and field;
// damaged files are refused in one line; the last runs and the record run are
// kept, the oldest removed; checkpoints reach the disk every minute and at a
// pause.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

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
#include "app/records.h"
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

// Delta runs of these values.
std::vector<std::uint8_t> deltaRuns(const std::vector<std::uint32_t>& values)
{
    DeltaRunWriter writer;
    for (const std::uint32_t value : values) appendDeltaRun(writer, value);
    return closedDeltaRuns(writer);
}

// A still run of this many zeros, written straight (appending billions would
// take a while).
std::vector<std::uint8_t> stillZeros(std::uint32_t count)
{
    std::vector<std::uint8_t> bytes{0};
    std::uint32_t more = count - 1;
    for (; more >= 0x80u; more >>= 7) bytes.push_back(static_cast<std::uint8_t>(more | 0x80u));
    bytes.push_back(static_cast<std::uint8_t>(more));
    return bytes;
}

// A replay of frames that read nothing, whole as the game writes one: every
// frame's counts, one snapshot.
Replay quietReplay(std::uint32_t frames)
{
    Replay replay;
    replay.gameVersion = "1.0.0";
    replay.startTime = 1800000000;
    replay.seed = 4660;
    replay.frames = frames;
    for (int kind = 0; kind < READ_KINDS; ++kind) replay.streams[COUNTS_STREAM + kind] = stillZeros(frames);
    for (int stream = SNAPSHOT_STREAM; stream < TAPE_STREAMS; ++stream)
        replay.streams[stream] = deltaRuns(std::vector<std::uint32_t>(frames / SNAPSHOT_INTERVAL + 1, 0));
    return replay;
}

// A small replay of two frames that read the clock once each, as bytes.
std::string smallReplayFile()
{
    Replay replay = quietReplay(2);
    replay.seed = 4661;
    replay.highestLevel = 3;
    replay.streams[COUNTS_STREAM + READ_CLOCK] = deltaRuns({1, 1});
    replay.streams[ANSWERS_STREAM + READ_CLOCK] = deltaRuns({17, 34});
    return replayFileBytes(replay);
}

// Where a file's header ends: its checksum follows.
std::size_t headerEndOf(const std::string& bytes)
{
    return 20 + (static_cast<unsigned char>(bytes[18]) | static_cast<std::size_t>(static_cast<unsigned char>(bytes[19]))
                                                             << 8);
}

void put32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int byte = 0; byte < 4; ++byte)
        bytes[at + static_cast<std::size_t>(byte)] = static_cast<char>(value >> (8 * byte));
}

// Both checksums made to match, as a writer of another mind would.
std::string withChecksums(std::string bytes)
{
    auto crc = [&bytes](std::size_t length) {
        return static_cast<std::uint32_t>(
            crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(length)));
    };
    const std::size_t end = headerEndOf(bytes);
    put32(bytes, end, crc(end));
    put32(bytes, bytes.size() - 4, crc(bytes.size() - 4));
    return bytes;
}

// The file with its packed tape replaced and the header's lengths made to
// match (the tape's unpacked length as given).
std::string withPackedTape(const std::string& bytes, const std::string& packed, std::uint32_t unpackedLength)
{
    const std::size_t end = headerEndOf(bytes);
    std::string changed = bytes.substr(0, end + 4) + packed + std::string(4, '\0');
    put32(changed, end - 8, unpackedLength);
    put32(changed, end - 4, static_cast<std::uint32_t>(packed.size()));
    return withChecksums(changed);
}

std::string packed(const std::string& tape)
{
    uLongf length = compressBound(static_cast<uLong>(tape.size()));
    std::string out(length, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(tape.data()),
              static_cast<uLong>(tape.size()), Z_BEST_COMPRESSION);
    out.resize(length);
    return out;
}

// The prefix, then count zero bytes, packed a piece at a time: a bomb of a tape.
std::string packedZeros(std::size_t count, const std::string& prefix = "")
{
    z_stream zlib{};
    deflateInit(&zlib, Z_BEST_COMPRESSION);
    std::string out;
    char piece[1 << 16];
    auto feed = [&](const char* bytes, std::size_t size, int flush) {
        zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
        zlib.avail_in = static_cast<uInt>(size);
        do {
            zlib.next_out = reinterpret_cast<Bytef*>(piece);
            zlib.avail_out = sizeof piece;
            deflate(&zlib, flush);
            out.append(piece, sizeof piece - zlib.avail_out);
        } while (zlib.avail_out == 0 || zlib.avail_in > 0);
    };
    feed(prefix.data(), prefix.size(), Z_NO_FLUSH);
    const std::string zeros(1u << 20, '\0');
    for (std::size_t left = count; left > 0;) {
        const std::size_t step = std::min(left, zeros.size());
        left -= step;
        feed(zeros.data(), step, Z_NO_FLUSH);
    }
    feed(nullptr, 0, Z_FINISH);
    deflateEnd(&zlib);
    return out;
}

// A replay's tape unpacked, as the file keeps it: each stream's length, then
// its bytes.
std::string unpackedTape(const Replay& replay)
{
    std::string tape;
    for (const std::vector<std::uint8_t>& stream : replay.streams) {
        for (std::size_t size = stream.size();; size >>= 7) {
            tape.push_back(static_cast<char>((size & 0x7Fu) | (size >= 0x80u ? 0x80u : 0u)));
            if (size < 0x80u) break;
        }
        tape.append(stream.begin(), stream.end());
    }
    return tape;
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
    const Replay replay = throughTheFile(watched.replay);
    startPlayback(replay);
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

    const Replay replay = throughTheFile(keys.replay);
    startPlayback(replay);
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

// Plays a replay back as --check does, the records watched, and gives the
// line it ends with.
std::string checkedVerdict(const Replay& replay)
{
    startTapePlayback(replay);
    startTestGame(tapedSeed());
    startReplayRecordsWatch();
    ShowFrames(false);
    while (tapePlaying())
        if (runFrame()) watchFrameForRecords();
    ShowFrames(true);
    bool asRecorded = false;
    const std::string verdict = replayVerdict(replay, false, asRecorded);
    EXPECT_EQ(asRecorded, verdict.rfind("replay matched: ", 0) == 0) << verdict;
    stopTape();
    return verdict;
}

// What the drawing works out from the clock is checked like the state: a
// clock answer changed (the checksums made to match) no longer passes for the
// run, though no field of the state moves. So are the header's records, which
// --replays lists and the record run is kept for; and what the file says is
// escaped before it reaches a terminal.
TEST_F(ReplayPlayback, TheClockTheRecordsAndTheVersionAreHeldToThePlay)
{
    Replay honest = throughTheFile(recording->replay);
    honest.gameVersion = VARNOCLE_VERSION;
    checkedVerdict(honest);
    const Records played = runBests();
    EXPECT_EQ(played.highestLevel, recording->levels);
    EXPECT_GT(played.longestRally, 0);
    honest.highestLevel = played.highestLevel;
    honest.longestRally = played.longestRally;
    const Replay kept = throughTheFile(honest);
    EXPECT_EQ(checkedVerdict(kept), "replay matched: 1500 frames");

    // A clock answer changed, a few of them, one at a time. (Near the clock's
    // wrap the lightning's angle, a float, moves in steps of 8 degrees: a
    // change of a millisecond there moves nothing drawn, and still matches.)
    DeltaRunReader reader = readDeltaRuns(kept.streams[ANSWERS_STREAM + READ_CLOCK]);
    std::vector<std::uint32_t> answers;
    for (std::uint32_t value = 0; nextDeltaRun(reader, value);) answers.push_back(value);
    ASSERT_GT(answers.size(), 1500u);
    for (const std::size_t index : {std::size_t{0}, answers.size() / 3, answers.size() - 1}) {
        for (const int bit : {9, 20}) {
            std::vector<std::uint32_t> changed = answers;
            changed[index] ^= 1u << bit;
            Replay forged = kept;
            forged.streams[ANSWERS_STREAM + READ_CLOCK] = deltaRuns(changed);
            EXPECT_EQ(checkedVerdict(throughTheFile(forged)),
                      "replay differed at frame 1500: what was drawn (the level target, the lightning) differs from "
                      "the recording")
                << "answer " << index << ", bit " << bit;
        }
    }

    Replay raised = kept;
    raised.highestLevel += 5;
    EXPECT_EQ(checkedVerdict(throughTheFile(raised)),
              "replay matched, but the header's records differ: 1500 frames (highest level " +
                  std::to_string(played.highestLevel) + " here and " + std::to_string(played.highestLevel + 5) +
                  " in the header)");
    raised.longestRally = 0;
    EXPECT_EQ(checkedVerdict(throughTheFile(raised)),
              "replay matched, but the header's records differ: 1500 frames (highest level " +
                  std::to_string(played.highestLevel) + " here and " + std::to_string(played.highestLevel + 5) +
                  " in the header, longest rally " + std::to_string(played.longestRally) +
                  " here and 0 in the header)");

    // A version that clears the screen and writes a verdict of its own over
    // the real one.
    Replay hostile = kept;
    hostile.gameVersion = "\x1b[2J\rreplay matched: 1500 frames\x1b]0;x\x07";
    hostile.finalDigest ^= 1;
    const std::string said = checkedVerdict(throughTheFile(hostile));
    EXPECT_EQ(said,
              "replay differed at frame 1500: the state differs from the recording's digest (recorded by version "
              "\\x1B[2J\\rreplay matched: 1500 frames\\x1B]0;x\\x07, played by " VARNOCLE_VERSION ")");
    EXPECT_TRUE(std::none_of(said.begin(), said.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }));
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
// every system. The stored ones are the scripted game above, recorded on
// Linux: in the first format (no drawing, no records in its header), which is
// never written again, and in the current one; after an intended change of the
// rules, VARNOCLE_UPDATE_REFERENCE=1 writes the current one anew.
TEST_F(ReplayPlayback, TheStoredReplaysStillPlayTheSameGame)
{
    const fs::path data = fs::path(__FILE__).parent_path().parent_path() / "data";
    const char* update = std::getenv("VARNOCLE_UPDATE_REFERENCE");
    if (update != nullptr && std::string(update) == "1") {
        Replay replay = throughTheFile(recording->replay);
        checkedVerdict(replay);
        replay.highestLevel = runBests().highestLevel;
        replay.longestRally = runBests().longestRally;
        replay.gameVersion = VARNOCLE_VERSION;
        replay.startTime = 1800000000;
        std::ofstream(data / "scripted-2.replay", std::ios::binary) << replayFileBytes(replay);
    }
    for (const char* name : {"scripted.replay", "scripted-2.replay"}) {
        Replay replay;
        std::string fault;
        ASSERT_TRUE(readReplayFile((data / name).string(), replay, fault))
            << fault << " (VARNOCLE_UPDATE_REFERENCE=1 writes it)";
        EXPECT_EQ(replay.drawingKept, std::string(name) != "scripted.replay") << name;
        EXPECT_EQ(replay.frames, static_cast<std::uint32_t>(RECORDED_FRAMES)) << name;
        EXPECT_EQ(checkedVerdict(replay), "replay matched: 1500 frames") << name;
    }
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
    newer[16] = 3;
    Replay read;
    ASSERT_TRUE(readReplayBytes(good, read, fault));
    const std::string tape = unpackedTape(read);
    const std::size_t end = headerEndOf(good);
    const std::string goodPacked = good.substr(end + 4, good.size() - end - 8);
    auto withHeader = [&read](auto change) {
        Replay other = read;
        change(other);
        return replayFileBytes(other);
    };
    // A byte more in the header, counted in its length.
    std::string longerHeader = good.substr(0, end) + '\0' + good.substr(end);
    longerHeader[18] = static_cast<char>(longerHeader[18] + 1);
    // The first stream's length with a needless byte; the clock's first
    // answer with one.
    std::string longLength = tape;
    longLength.replace(0, 1, std::string{static_cast<char>(tape[0] | 0x80), '\0'});
    Replay longAnswer = read;
    longAnswer.streams[ANSWERS_STREAM + READ_CLOCK].insert(longAnswer.streams[ANSWERS_STREAM + READ_CLOCK].begin() + 1,
                                                           0);
    longAnswer.streams[ANSWERS_STREAM + READ_CLOCK][0] |= 0x80;
    // Frames that claim more than the tape holds: 2^32 - 1 of them, every
    // stream a still run; a day's worth with the counts of three.
    Replay forever = quietReplay(3);
    forever.frames = 0xFFFFFFFFu;
    for (int stream = 0; stream < TAPE_STREAMS; ++stream) forever.streams[stream] = stillZeros(0xFFFFFFFFu);
    Replay aDay = quietReplay(3);
    aDay.frames = REPLAY_FRAME_LIMIT;
    // 256 MiB of tape claimed by two frames, and by a day; 32 MiB of zeros for a day.
    const std::string bomb = packedZeros(256u << 20);
    // The first stream's length, then the rest of the 32 MiB: the most a file
    // may unpack, all of it unpacked before the next stream's length is missed.
    const std::string dayBomb = packedZeros(REPLAY_TAPE_LIMIT - 4, "\xFC\xFF\xFF\x0F");
    const std::string aDayFile = replayFileBytes(quietReplay(REPLAY_FRAME_LIMIT));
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
         "it comes from a newer version of the game (replay format 3; this one plays formats up to 2)"},
        {"a second zlib stream after the tape",
         withPackedTape(good, goodPacked + packed("x"), static_cast<std::uint32_t>(tape.size())),
         "it is damaged (its tape cannot be unpacked)"},
        {"the tape's bytes past its length",
         withPackedTape(good, packed(tape + "x"), static_cast<std::uint32_t>(tape.size())),
         "it is damaged (its tape cannot be unpacked)"},
        {"a byte more in the header", withChecksums(longerHeader),
         "it is damaged (its header holds 1 bytes more than it says)"},
        {"a stream's length with a needless byte",
         withPackedTape(good, packed(longLength), static_cast<std::uint32_t>(longLength.size())),
         "it is damaged (its tape cannot be unpacked)"},
        {"an answer with a needless byte", replayFileBytes(longAnswer),
         "it is damaged (its tape does not hold together)"},
        {"the seed's top bit", withHeader([](Replay& r) { r.seed = static_cast<std::int32_t>(0x80001235u); }),
         "it is damaged (its header does not hold together)"},
        {"another snapshot interval", withHeader([](Replay& r) { r.snapshotInterval = 1000000; }),
         "it is damaged (its header does not hold together)"},
        {"2^32 - 1 frames of still runs", replayFileBytes(forever),
         "it is damaged (it claims 4294967295 frames; a replay holds 5184000 at most)"},
        {"a day of frames, the counts of three", replayFileBytes(aDay),
         "it is damaged (its tape counts the reads of 3 frames, not 5184000)"},
        {"counts with no answers", withHeader([](Replay& r) { r.streams[ANSWERS_STREAM + READ_CLOCK].clear(); }),
         "it is damaged (its tape's answers are not as its counts say)"},
        {"a snapshot missing", withHeader([](Replay& r) { r.streams[DRAWING_STREAM + 1].clear(); }),
         "it is damaged (its tape keeps 0 snapshots, not 1)"},
        {"256 MiB of tape in two frames", withPackedTape(good, bomb, 256u << 20),
         "it is damaged (its tape claims 268435456 bytes, more than 2 frames can take)"},
        {"256 MiB of tape in a day", withPackedTape(aDayFile, bomb, 256u << 20),
         "it is damaged (its tape claims 268435456 bytes, more than 5184000 frames can take)"},
        {"32 MiB of zeros in a day", withPackedTape(aDayFile, dayBomb, REPLAY_TAPE_LIMIT),
         "it is damaged (its tape cannot be unpacked)"},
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
        Replay replay = quietReplay(100);
        replay.startTime = 1800000000 + 3600 * hour;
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
    const std::string record = keepRun(13, 7);
    EXPECT_EQ(keptStarts(), hours(4, 13));

    // A checkpoint of a run writes over the run's own file; a file the game
    // cannot read is left alone and counts for nothing.
    std::ofstream(folder / "planted.replay") << "not ours";
    Replay replay = quietReplay(50);
    replay.startTime = 1800000000 + 3600 * 14;
    std::string name;
    ASSERT_TRUE(keepReplay(replay, name));
    replay = quietReplay(80);
    replay.startTime = 1800000000 + 3600 * 14;
    const std::string first = name;
    ASSERT_TRUE(keepReplay(replay, name));
    EXPECT_EQ(name, first);
    EXPECT_TRUE(fs::exists(folder / "planted.replay"));
    fs::remove(folder / "planted.replay");
    EXPECT_EQ(keptStarts(), hours(5, 14));
    std::string fault;
    ASSERT_TRUE(readReplayHeader(slurp(folder / name), replay, fault)) << fault;
    EXPECT_EQ(replay.frames, 80u);

    // A planted file whose header claims level 99, its checksums made to
    // match, but whose tape is no run's: its records are not believed, and the
    // record run stays past ten newer runs.
    Replay planted = quietReplay(100);
    planted.startTime = 1800000000;
    planted.highestLevel = 99;
    planted.streams[COUNTS_STREAM].clear();
    std::ofstream(folder / "planted.replay", std::ios::binary) << replayFileBytes(planted);
    for (int hour = 15; hour <= 24; ++hour) keepRun(hour, 1);
    EXPECT_TRUE(fs::exists(folder / record));
    EXPECT_TRUE(fs::exists(folder / "planted.replay"));
}

}  // namespace
