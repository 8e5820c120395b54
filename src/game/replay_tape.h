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
//
// The clock's answers move only what is drawn (the level target, the
// lightning), never a field of the state: what the drawing works out from them
// is folded into a digest of its own, kept at every snapshot and in the final
// digest, so that a tape whose clock was changed cannot pass for the run.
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
// answered; then each field of the state at every snapshot, and the drawing's
// digest there (its low and its high 32 bits). All of them as deltas and run
// lengths (game/delta_runs.h). Replays made before the drawing was kept have
// no drawing streams.
inline constexpr int DRAWING_STREAMS = 2;
inline constexpr int TAPE_STREAMS = 2 * READ_KINDS + GAME_FIELD_COUNT + DRAWING_STREAMS;
inline constexpr int COUNTS_STREAM = 0;
inline constexpr int ANSWERS_STREAM = READ_KINDS;
inline constexpr int SNAPSHOT_STREAM = 2 * READ_KINDS;
inline constexpr int DRAWING_STREAM = SNAPSHOT_STREAM + GAME_FIELD_COUNT;

// What a replay may hold, so that a file from anywhere is judged in bounded
// time and memory, and what the recording stops at so that the game never
// writes a replay it would refuse. A day of play at 60 frames a second: longer
// than anyone plays at one sitting, and checked in some twenty minutes. 32 MiB
// of unpacked tape: a day of play takes some 10 to 25 MiB (2 to 5 bytes a
// frame: the clock, the pointer, still runs for the rest). The most reads a
// frame makes (the lightning reads the clock 60 times) bound what each frame
// may need, so that a short run cannot claim a large tape.
inline constexpr std::uint32_t REPLAY_FRAME_LIMIT = 24u * 60u * 60u * 60u;
inline constexpr std::uint32_t REPLAY_TAPE_LIMIT = 32u << 20;
inline constexpr std::uint32_t MOST_READS_A_FRAME = 128;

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
    // addToStateDigest of the state after the last frame played, then the
    // drawing's digest (finalReplayDigest); the state's alone in a replay
    // without the drawing.
    std::uint64_t finalDigest = 0;
    // False for a replay made before the drawing was kept: its snapshots and
    // digest cover the state alone, and its drawing streams are empty.
    bool drawingKept = true;
    std::vector<std::uint8_t> streams[TAPE_STREAMS];
};

// The most tape bytes a run of this many frames can need (each value at most
// five bytes, MOST_READS_A_FRAME answers a frame), capped at REPLAY_TAPE_LIMIT.
std::uint64_t mostTapeBytes(std::uint32_t frames);

// Whether the streams are the tape of a run as the header tells it: each
// stream's values read in one encoding only (no step written as two still
// runs), every frame's counts present and no more (one more when the run
// ended), as many answers as the counts ask for, one snapshot a snapshot
// interval and one at the end. Walks the bytes without playing a frame, so
// that a tape which claims more than it holds is refused before any play.
// On failure, fault says what is wrong as a clause.
bool tapeHoldsTogether(const Replay& replay, std::string& fault);

// The final digest of a replay: the state's, then the drawing's.
std::uint64_t finalReplayDigest(const GameState& state, std::uint64_t drawing);

// What the drawing works out from the tape's answers (where the level target
// stands, the lightning's angles) goes into the drawing's digest, value by
// value, in the order drawn. The digest starts afresh with each recording and
// each playback.
void addToDrawingDigest(float value);
std::uint64_t drawingDigest();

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

// Between two frames of a recorded game: sets its recording aside whole and
// leaves the tape off, for a replay to play meanwhile. False (and nothing
// done) when nothing is being recorded or a recording is already set aside.
bool suspendTapeRecording();
// Ends whatever the tape does now and takes the recording set aside up again
// where it stopped: the next frame recorded follows its last, as if nothing
// had come between. The game's state and the generator are the caller's to
// put back first.
void resumeTapeRecording();

// From here on the rules' reads are answered from the replay's tape, the seed
// first. The tape is borrowed, not copied: the replay must stay as it is
// until stopTape.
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
