// What the game's rules read from outside themselves (the player, the window
// and the clock) goes through the calls below, and a replay is the tape of
// their answers: recorded while the game is played, given back in the same
// order when a replay is played, so that the game goes exactly as it went,
// frame by frame and to the bit. They stand in for the live answers
// (game/live_reads.h: the platform's queries) wherever a rule, or a drawing a rule
// depends on, reads one; whatever reaches the game through those queries
// (mouse, keys, a controller) is on the tape by construction. What lies beside
// the rules (the mute key, full screen) asks the platform itself.
//
// The random numbers are not on the tape: they follow from the seed, which is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_state.h"

// The kinds of read, each with a stream of its own.
enum ReadKind : int {
    READ_CLOCK,        // Milliseconds: the level target's motion and the lightning
    READ_KEY,          // KeyHit of Escape, P and A
    READ_CLOSE,        // TerminateRequested
    READ_OUT_OF_PLAY,  // WindowOutOfPlay
    READ_POINTER_Y,    // MouseY
    READ_BUTTON,       // MouseButtonDown
    READ_KINDS
};

// The whole state is kept after every so many frames (a minute at 60 frames a
// second), and after the last: a replay whose state drifts says in which
// field. How often each frame read each kind is kept for every frame, so a
// game that behaves otherwise is caught in the very frame.
inline constexpr std::uint32_t SNAPSHOT_INTERVAL = 3600;

// For each kind of read, how often each frame read it and then what it was
// answered; then each field of the state at every snapshot. All of them as
// deltas and run lengths (game/delta_runs.h).
inline constexpr int TAPE_STREAMS = 2 * READ_KINDS + GAME_FIELD_COUNT;
inline constexpr int COUNTS_STREAM = 0;
inline constexpr int ANSWERS_STREAM = READ_KINDS;
inline constexpr int SNAPSHOT_STREAM = 2 * READ_KINDS;

// One run of the game, as a replay file keeps it.
struct Replay {
    std::string gameVersion;
    std::int64_t startTime = 0;  // when the run started, seconds since 1970 (UTC)
    std::int64_t highestLevel = 0;
    std::int64_t longestRally = 0;
    std::int32_t seed = 0;
    std::uint32_t frames = 0;  // frames played
    // The frame after them ended the game at its exit test (its reads are on
    // the tape too); a checkpoint taken during the run has not ended.
    bool ended = false;
    std::uint32_t snapshotInterval = SNAPSHOT_INTERVAL;
    std::uint64_t finalDigest = 0;  // addToStateDigest of the state after the last frame played
    std::vector<std::uint8_t> streams[TAPE_STREAMS];
};

// The rules' reads. Recording, each asks the platform and keeps the answer;
// playing back, the answer comes from the tape and the platform is not asked;
// otherwise (the tests), each simply asks the platform.
std::int32_t tapedSeed();  // the start-up clock reading that seeds the generator
std::int32_t tapedMilliseconds();
int tapedKeyHit(int key);
bool tapedTerminateRequested();
bool tapedWindowOutOfPlay();
int tapedMouseY();
bool tapedMouseButtonDown(int button);

// The end of every pass of the frame loop; goesOn is what runFrame returns.
void endTapeFrame(bool goesOn);

// From the seed's read on, every read goes on a new tape.
void startTapeRecording();
bool tapeRecording();
// The tape so far, between two frames, with the state now as its last
// snapshot and digest; the game version, start time and bests are left for
// the caller. Recording goes on.
Replay recordedReplay();
// Frames played since recording started.
std::uint32_t recordedFrames();

// From here on the rules' reads are answered from the replay's tape, the seed
// first.
void startTapePlayback(const Replay& replay);
// True while the tape has frames to play and the game has gone as recorded.
bool tapePlaying();
// Frames played back so far.
std::uint32_t playedFrames();
// Once tapePlaying is false (the tape played out, or the game gone another
// way): empty if every frame went as recorded and the final state has the
// recorded digest; else where it first differed, as "frame F: what", F
// counting the frames played from 1.
std::string tapeDifference();

// Neither recording nor playing back: the reads go to the platform alone.
void stopTape();
