/*
 * Stands between the game's rules and the live reads: while recording it passes each live answer
 * on and keeps it, while playing it gives the kept answers instead. endTapeFrame closes every
 * frame, storing or checking how often each kind was read and, at intervals, a snapshot of the
 * state. The first difference found is kept and ends the playback. All of this lives in file-wide
 * variables that stopTape clears, so recordedReplay and tapeDifference have to be asked before it.
 */
#include "game/replay_tape.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "core/random.h"
#include "game/delta_runs.h"
#include "game/live_reads.h"

namespace {

// Off still answers from the live system but keeps nothing.
enum class Mode { Off, Recording, Playing };

Mode mode = Mode::Off;

// Both ways: the reads of each kind in the frame under way, and the
// drawing's digest so far.
std::uint32_t readsThisFrame[READ_KINDS] = {};
// Runs on over frames and is set back by stopTape, so it covers everything drawn since the tape
// was last started or stopped.
std::uint64_t drawing = STATE_DIGEST_START;

// Recording: all of it in one record, so that a recording can be set aside
// whole while a replay plays and taken up again where it stopped.
struct Recording {
    std::int32_t seed = 0;
    std::uint32_t frames = 0;
    bool ended = false;
    // Once the tape is as long as a replay may be, the run plays on
    // unrecorded: its replay keeps what came before.
    bool full = false;
    // State and drawing as they were when the tape filled up, because the game changes both
    // afterwards.
    GameState fullState;
    std::uint64_t fullDrawing = 0;
    DeltaRunWriter writers[TAPE_STREAMS];
};
Recording recording;
// Room for one recording set aside. stopTape does not touch it, so it outlives the replays started
// and stopped meanwhile.
Recording suspended;
bool recordingSuspended = false;
// The drawing's digest of the run set aside.
std::uint64_t suspendedDrawing = STATE_DIGEST_START;

// Playing back.
const Replay* playing = nullptr;  // the caller's, whose tape the readers point into
// In frames; a replay may bring its own, and 0 there stands for SNAPSHOT_INTERVAL.
std::uint32_t snapshotInterval = SNAPSHOT_INTERVAL;
DeltaRunReader readers[TAPE_STREAMS];
std::uint32_t framesPlayed = 0;
bool exitPlayed = false;
bool frameOpen = false;
// How often the recording read each kind in this frame, filled by openPlayedFrame.
std::uint32_t expectedThisFrame[READ_KINDS] = {};
std::uint32_t differenceFrame = 0;
std::string difference;

const char* readName(int kind)
{
    switch (kind) {
    case READ_CLOCK:
        return "the clock";
    case READ_KEY:
        return "the keys";
    case READ_CLOSE:
        return "the close request";
    case READ_OUT_OF_PLAY:
        return "whether the window is in play";
    case READ_POINTER_Y:
        return "the pointer's y";
    default:
        return "the boost button";
    }
}

std::string times(std::uint32_t count)
{
    return std::to_string(count) + (count == 1 ? " time" : " times");
}

// Only the first difference counts: everything after it follows from it.
void differs(std::uint32_t frame, const std::string& what)
{
    if (!difference.empty()) return;
    differenceFrame = frame;
    difference = what;
}

// The frame under way, as the recording saw it: how often it read each kind.
void openPlayedFrame()
{
    // Opened by the frame's first read, or by endPlayedFrame when there was none; the flag keeps a
    // second call from taking the next frame's counts.
    if (frameOpen) return;
    frameOpen = true;
    for (int kind = 0; kind < READ_KINDS; ++kind) {
        // One count of every kind is taken together, which keeps the count streams at the same
        // frame.
        if (!nextDeltaRun(readers[COUNTS_STREAM + kind], expectedThisFrame[kind])) {
            expectedThisFrame[kind] = 0;
            differs(framesPlayed + 1, "the recording has no more frames");
        }
    }
}

std::uint32_t answer(ReadKind kind, std::uint32_t real)
{
    // The live answer is returned in any case; a full tape merely stops counting and keeping it.
    if (mode == Mode::Recording && !recording.full) {
        ++readsThisFrame[kind];
        appendDeltaRun(recording.writers[ANSWERS_STREAM + kind], real);
    }
    return real;
}

// The recorded answer, or nothing once the game has asked what the recording
// did not: it has gone another way, and the frame is its last.
std::uint32_t playedAnswer(ReadKind kind)
{
    openPlayedFrame();
    // The count includes this read: with 2 expected, the third gives asked = 3 and is a
    // difference.
    const std::uint32_t asked = ++readsThisFrame[kind];
    if (asked > expectedThisFrame[kind]) {
        differs(framesPlayed + 1, "the game read " + std::string(readName(kind)) + " more often than the recording (" +
                                      times(expectedThisFrame[kind]) + ")");
        // Leaves before the answers are touched, so a read too many does not use up an answer of a
        // later frame.
        return 0;
    }
    // Stays 0 if the stream has run out, which gives the game a defined answer for the rest of its
    // frame.
    std::uint32_t value = 0;
    if (!nextDeltaRun(readers[ANSWERS_STREAM + kind], value))
        differs(framesPlayed + 1, "the recording's answers for " + std::string(readName(kind)) + " end early");
    return value;
}

// The drawing's digest as two 32-bit values, the low first.
void drawingValues(std::uint32_t (&values)[DRAWING_STREAMS])
{
    // Split because the streams hold 32-bit values; recordedReplay makes the same split for its
    // last snapshot.
    values[0] = static_cast<std::uint32_t>(drawing & 0xFFFFFFFFu);
    values[1] = static_cast<std::uint32_t>(drawing >> 32);
}

// Compares the state now with the recording's next snapshot, field by field,
// then what was drawn.
void compareSnapshot()
{
    // Both sides are compared as bits, so floats must match exactly: 0.0 and -0.0 differ.
    std::uint32_t now[GAME_FIELD_COUNT];
    gameFieldBits(game, now);
    std::uint32_t recorded[GAME_FIELD_COUNT];
    // Every field's value is taken before anything is compared, so the streams all move on by one
    // snapshot even where an early field differs.
    for (int field = 0; field < GAME_FIELD_COUNT; ++field) {
        if (!nextDeltaRun(readers[SNAPSHOT_STREAM + field], recorded[field])) {
            differs(framesPlayed, "the recording keeps no state after it");
            return;
        }
    }
    bool drawnAlike = true;
    // A replay without the drawing has nothing in these streams, and reading them would report a
    // false difference.
    if (playing->drawingKept) {
        std::uint32_t drawn[DRAWING_STREAMS];
        drawingValues(drawn);
        for (int part = 0; part < DRAWING_STREAMS; ++part) {
            std::uint32_t was = 0;
            if (!nextDeltaRun(readers[DRAWING_STREAM + part], was)) {
                differs(framesPlayed, "the recording keeps no drawing after it");
                return;
            }
            // The value is read before this line, so a mismatch in the low half does not keep the
            // high half from being read.
            drawnAlike = drawnAlike && was == drawn[part];
        }
    }
    std::string first;
    int others = 0;
    int field = 0;
    // The walk supplies names and present values; the recorded ones come from the array. The index
    // moves on before the early return, or later names would be paired with the wrong values.
    forEachGameField(game, game, [&](const char* name, auto value, auto) {
        const int index = field++;
        if (now[index] == recorded[index]) return;
        if (!first.empty()) {
            ++others;
            return;
        }
        char text[160];
        if constexpr (std::is_same_v<decltype(value), float>) {
            float was = 0.0f;
            std::memcpy(&was, &recorded[index], sizeof was);
            // Nine significant digits tell any two different floats apart, so the two numbers
            // printed are not the same text.
            std::snprintf(text, sizeof text, "%s is %.9g here and %.9g in the recording", name,
                          static_cast<double>(value), static_cast<double>(was));
        } else {
            std::snprintf(text, sizeof text, "%s is %d here and %d in the recording", name, static_cast<int>(value),
                          static_cast<int>(static_cast<std::int32_t>(recorded[index])));
        }
        first = text;
    });
    if (others > 0)
        first += " (and " + std::to_string(others) + (others == 1 ? " more field differs)" : " more fields differ)");
    // Reported before the drawing: since the first difference stands, a drawing that differs is
    // named only where the state agrees.
    if (!first.empty()) differs(framesPlayed, first);
    if (!drawnAlike)
        differs(framesPlayed, "what was drawn (the level target, the lightning) differs from the recording");
}

void endPlayedFrame(bool goesOn)
{
    openPlayedFrame();
    for (int kind = 0; kind < READ_KINDS; ++kind) {
        // Catches reads too few; reads too many were reported by playedAnswer as they happened.
        if (readsThisFrame[kind] < expectedThisFrame[kind])
            differs(framesPlayed + 1, "the game read " + std::string(readName(kind)) + " " +
                                          times(readsThisFrame[kind]) + ", the recording " +
                                          times(expectedThisFrame[kind]));
    }
    frameOpen = false;
    // The exit has to fall where the recording had it: after all its frames, and in a recording
    // that did end.
    if (!goesOn) {
        exitPlayed = true;
        if (framesPlayed != playing->frames || !playing->ended)
            differs(framesPlayed + 1, "the game ended, the recording played " + std::to_string(playing->frames) +
                                          " frames" + (playing->ended ? " before it ended" : ""));
        // The exit test changes nothing: the state is the one after the last frame.
        compareSnapshot();
        return;
    }
    // With 100 recorded frames, a 101st that goes on has outlived the recording and is not counted
    // as played.
    if (framesPlayed >= playing->frames) {
        differs(framesPlayed + 1, "the recording ended the game here, the game played on");
        return;
    }
    ++framesPlayed;
    // Both lines can take a snapshot in the same frame. With an interval of 60 and 120 frames the
    // tape holds those of frames 60 and 120 and a final one, which repeats the second; skipping
    // either would leave values unread.
    if (framesPlayed % snapshotInterval == 0) compareSnapshot();
    if (framesPlayed == playing->frames && !playing->ended) compareSnapshot();
}

// Whether one more frame fits on the tape, at the most a frame can take, with
// the last snapshot and every still run closed.
bool roomForAFrame()
{
    if (recording.frames >= REPLAY_FRAME_LIMIT) return false;
    std::uint64_t bytes = 0;
    for (const DeltaRunWriter& writer : recording.writers) bytes += writer.bytes.size();
    // A 32-bit number takes at most five bytes of seven bits each. A snapshot is counted as if
    // each frame had one, so the estimate errs on the large side.
    constexpr std::uint64_t frameAtMost = 5u * (READ_KINDS + MOST_READS_A_FRAME + GAME_FIELD_COUNT + DRAWING_STREAMS);
    constexpr std::uint64_t closingAtMost = 15u * TAPE_STREAMS;  // a still run, and the stream's length
    return bytes + frameAtMost + closingAtMost <= REPLAY_TAPE_LIMIT;
}

void resetFrame()
{
    for (std::uint32_t& reads : readsThisFrame) reads = 0;
}

}  // namespace

std::int32_t tapedSeed()
{
    // The seed has a field of its own and does not count as a read of the clock in any frame.
    if (mode == Mode::Playing) return playing->seed;
    const std::int32_t seed = liveMilliseconds();
    if (mode == Mode::Recording) recording.seed = seed;
    return seed;
}

std::int32_t tapedMilliseconds()
{
    // While playing, the live clock is not read. The answer passes through unsigned and back,
    // which leaves its bits alone.
    if (mode == Mode::Playing) return static_cast<std::int32_t>(playedAnswer(READ_CLOCK));
    return static_cast<std::int32_t>(answer(READ_CLOCK, static_cast<std::uint32_t>(liveMilliseconds())));
}

int tapedKeyHit(int key)
{
    // The key is not on the tape: answers come back in the order they were asked for, so a change
    // in the order of key tests changes what old recordings mean.
    if (mode == Mode::Playing) return static_cast<int>(playedAnswer(READ_KEY));
    return static_cast<int>(answer(READ_KEY, static_cast<std::uint32_t>(liveKeyHit(key))));
}

bool tapedTerminateRequested()
{
    if (mode == Mode::Playing) return playedAnswer(READ_CLOSE) != 0;
    return answer(READ_CLOSE, liveTerminateRequested() ? 1u : 0u) != 0;
}

bool tapedWindowOutOfPlay()
{
    if (mode == Mode::Playing) return playedAnswer(READ_OUT_OF_PLAY) != 0;
    return answer(READ_OUT_OF_PLAY, liveWindowOutOfPlay() ? 1u : 0u) != 0;
}

int tapedMouseY()
{
    // A negative y survives the trip: -3 is kept as 0xFFFFFFFD and read back as -3.
    if (mode == Mode::Playing) return static_cast<std::int32_t>(playedAnswer(READ_POINTER_Y));
    return static_cast<std::int32_t>(answer(READ_POINTER_Y, static_cast<std::uint32_t>(liveMouseY())));
}

bool tapedMouseButtonDown(int button)
{
    if (mode == Mode::Playing) return playedAnswer(READ_BUTTON) != 0;
    return answer(READ_BUTTON, liveMouseButtonDown(button) ? 1u : 0u) != 0;
}

void endTapeFrame(bool goesOn)
{
    if (mode == Mode::Playing) {
        endPlayedFrame(goesOn);
    } else if (mode == Mode::Recording && !recording.ended && !recording.full) {
        // Written for every kind, zeros included, so each count stream has exactly one value a
        // frame.
        for (int kind = 0; kind < READ_KINDS; ++kind)
            appendDeltaRun(recording.writers[COUNTS_STREAM + kind], readsThisFrame[kind]);
        // The frame that ends the game leaves its counts but does not raise frames or add a
        // snapshot; tapeHoldsTogether allows for that one extra count.
        if (!goesOn) {
            recording.ended = true;
        } else if (++recording.frames % SNAPSHOT_INTERVAL == 0) {
            std::uint32_t bits[GAME_FIELD_COUNT];
            gameFieldBits(game, bits);
            for (int field = 0; field < GAME_FIELD_COUNT; ++field)
                appendDeltaRun(recording.writers[SNAPSHOT_STREAM + field], bits[field]);
            std::uint32_t drawn[DRAWING_STREAMS];
            drawingValues(drawn);
            for (int part = 0; part < DRAWING_STREAMS; ++part)
                appendDeltaRun(recording.writers[DRAWING_STREAM + part], drawn[part]);
        }
        // Asked after a frame for the next one, so the tape stops on a whole frame and not in the
        // middle of its answers.
        if (!recording.ended && !roomForAFrame()) {
            recording.full = true;
            recording.fullState = game;
            recording.fullDrawing = drawing;
        }
    }
    // Done in every mode, so that each frame counts its reads from zero.
    resetFrame();
}

void startTapeRecording()
{
    // Drops the previous recording and starts the drawing's digest afresh; one set aside is kept.
    stopTape();
    mode = Mode::Recording;
}

bool tapeRecording()
{
    return mode == Mode::Recording;
}

Replay recordedReplay()
{
    // Once the tape is full, the game has gone on without it: the replay ends
    // with the frame that filled it.
    const GameState& state = recording.full ? recording.fullState : game;
    // Goes with the state above: both must be from the same frame or the final digest fits
    // neither.
    const std::uint64_t drawn = recording.full ? recording.fullDrawing : drawing;
    Replay replay;
    // As the generator takes it: a seed has one encoding.
    replay.seed = SeedState(recording.seed);
    replay.frames = recording.frames;
    replay.ended = recording.ended;
    replay.finalDigest = finalReplayDigest(state, drawn);
    std::uint32_t bits[GAME_FIELD_COUNT];
    gameFieldBits(state, bits);
    // Laid out like the streams from SNAPSHOT_STREAM on: the fields, then the drawing's low and
    // high halves.
    std::uint32_t last[GAME_FIELD_COUNT + DRAWING_STREAMS];
    std::copy(std::begin(bits), std::end(bits), last);
    last[GAME_FIELD_COUNT] = static_cast<std::uint32_t>(drawn & 0xFFFFFFFFu);
    last[GAME_FIELD_COUNT + 1] = static_cast<std::uint32_t>(drawn >> 32);
    for (int stream = 0; stream < TAPE_STREAMS; ++stream) {
        // Works on a copy, so the recording can go on and be asked again without this last
        // snapshot in it.
        DeltaRunWriter copy = recording.writers[stream];
        // The last snapshot: the state after the last frame played.
        if (stream >= SNAPSHOT_STREAM) appendDeltaRun(copy, last[stream - SNAPSHOT_STREAM]);
        replay.streams[stream] = closedDeltaRuns(std::move(copy));
    }
    return replay;
}

std::uint32_t recordedFrames()
{
    return recording.frames;
}

bool suspendTapeRecording()
{
    // There is one place to set a recording aside; a second call before the resume is refused and
    // leaves the tape as it was.
    if (mode != Mode::Recording || recordingSuspended) return false;
    // Record and digest are moved out before stopTape, which would clear them. The reads of a
    // frame under way are not saved, so this belongs between frames.
    suspended = std::move(recording);
    suspendedDrawing = drawing;
    recordingSuspended = true;
    stopTape();
    return true;
}

void resumeTapeRecording()
{
    if (!recordingSuspended) return;
    // Ends whatever replay was playing; it has to come before the two lines that put the record
    // and digest back.
    stopTape();
    recording = std::move(suspended);
    drawing = suspendedDrawing;
    suspended = Recording{};
    recordingSuspended = false;
    mode = Mode::Recording;
}

void startTapePlayback(const Replay& replay)
{
    stopTape();
    // The replay is not copied: it has to stay alive and unchanged until stopTape, because the
    // readers point into its streams.
    playing = &replay;
    snapshotInterval = replay.snapshotInterval == 0 ? SNAPSHOT_INTERVAL : replay.snapshotInterval;
    for (int stream = 0; stream < TAPE_STREAMS; ++stream) readers[stream] = readDeltaRuns(replay.streams[stream]);
    mode = Mode::Playing;
}

bool tapePlaying()
{
    if (mode != Mode::Playing || !difference.empty()) return false;
    // A recording that ended has one more pass after its last frame, in which the game makes its
    // exit test.
    return framesPlayed < playing->frames || (playing->ended && !exitPlayed);
}

std::uint32_t playedFrames()
{
    return framesPlayed;
}

std::string tapeDifference()
{
    std::string what = difference;
    std::uint32_t frame = differenceFrame;
    // Reads through playing, so it may be called only between startTapePlayback and stopTape.
    // Recordings without the drawing carry a digest of the state alone.
    const std::uint64_t digest =
        playing->drawingKept ? finalReplayDigest(game, drawing) : addToStateDigest(STATE_DIGEST_START, game);
    if (what.empty() && digest != playing->finalDigest) {
        what = "the state differs from the recording's digest";
        frame = framesPlayed;
    }
    // Whatever the recording holds past where the game stopped is a difference too.
    for (int stream = 0; stream < TAPE_STREAMS && what.empty(); ++stream) {
        // Looked at only when nothing else differs, since a playback cut short by a difference
        // leaves values unread anyway.
        if (!deltaRunsDone(readers[stream])) {
            what = "the recording goes on past where the game stopped";
            frame = framesPlayed;
        }
    }
    if (what.empty()) return "";
    return "frame " + std::to_string(frame) + ": " + what;
}

void stopTape()
{
    mode = Mode::Off;
    resetFrame();
    recording = Recording{};
    drawing = STATE_DIGEST_START;
    playing = nullptr;
    snapshotInterval = SNAPSHOT_INTERVAL;
    for (DeltaRunReader& reader : readers) reader = DeltaRunReader{};
    framesPlayed = 0;
    exitPlayed = false;
    frameOpen = false;
    differenceFrame = 0;
    difference.clear();
}

std::uint64_t mostTapeBytes(std::uint32_t frames)
{
    // One more than the frames, for the counts and answers of the exit test.
    const std::uint64_t playedFrames = static_cast<std::uint64_t>(frames) + 1;
    const std::uint64_t values = playedFrames * (READ_KINDS + MOST_READS_A_FRAME) +
                                 (frames / SNAPSHOT_INTERVAL + 1u) * (GAME_FIELD_COUNT + DRAWING_STREAMS);
    // Five bytes for each value and five more for each stream, cut off at the limit the recorder
    // itself keeps to.
    return std::min<std::uint64_t>(5u * (values + TAPE_STREAMS), REPLAY_TAPE_LIMIT);
}

bool tapeHoldsTogether(const Replay& replay, std::string& fault)
{
    DeltaRunTally tallies[TAPE_STREAMS];
    for (int stream = 0; stream < TAPE_STREAMS; ++stream) {
        // Each stream is tallied first; the checks below then compare totals without giving out a
        // single value.
        if (!tallyDeltaRuns(replay.streams[stream], tallies[stream])) {
            fault = "its tape does not hold together";
            return false;
        }
    }
    const std::uint64_t frames = static_cast<std::uint64_t>(replay.frames) + (replay.ended ? 1u : 0u);
    const std::uint64_t interval = replay.snapshotInterval == 0 ? SNAPSHOT_INTERVAL : replay.snapshotInterval;
    // The one at each full interval and the final one: 130 frames at an interval of 60 make 130 /
    // 60 + 1 = 3.
    const std::uint64_t snapshots = replay.frames / interval + 1u;
    for (int kind = 0; kind < READ_KINDS; ++kind) {
        const DeltaRunTally& counts = tallies[COUNTS_STREAM + kind];
        if (counts.values != frames) {
            fault = "its tape counts the reads of " + std::to_string(counts.values) + " frames, not " +
                    std::to_string(frames);
            return false;
        }
        // The counts of a kind must add up to its number of answers: counts of 1, 0 and 2 need
        // exactly three.
        if (counts.largest > MOST_READS_A_FRAME || counts.sum != tallies[ANSWERS_STREAM + kind].values) {
            fault = "its tape's answers are not as its counts say";
            return false;
        }
    }
    for (int stream = SNAPSHOT_STREAM; stream < TAPE_STREAMS; ++stream) {
        // Without the drawing its streams must be empty; leftover values there are refused as
        // well.
        const std::uint64_t kept = stream < DRAWING_STREAM || replay.drawingKept ? snapshots : 0u;
        if (tallies[stream].values != kept) {
            fault =
                "its tape keeps " + std::to_string(tallies[stream].values) + " snapshots, not " + std::to_string(kept);
            return false;
        }
    }
    return true;
}

std::uint64_t finalReplayDigest(const GameState& state, std::uint64_t drawn)
{
    // Carries the state's digest on over the drawing's eight bytes, low first, so a change in
    // either alters the result.
    std::uint64_t digest = addToStateDigest(STATE_DIGEST_START, state);
    for (int byte = 0; byte < 8; ++byte) {
        digest ^= (drawn >> (8 * byte)) & 0xFFu;
        digest *= 0x100000001b3ull;
    }
    return digest;
}

void addToDrawingDigest(float value)
{
    std::uint32_t bits = 0;
    // Takes the float's exact bits. Each step builds on the digest so far, so the same values in
    // another order give another result.
    std::memcpy(&bits, &value, sizeof bits);
    for (int byte = 0; byte < 4; ++byte) {
        drawing ^= (bits >> (8 * byte)) & 0xFFu;
        drawing *= 0x100000001b3ull;
    }
}

std::uint64_t drawingDigest()
{
    return drawing;
}
