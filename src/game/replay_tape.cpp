#include "game/replay_tape.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "game/delta_runs.h"
#include "game/live_reads.h"

namespace {

enum class Mode { Off, Recording, Playing };

Mode mode = Mode::Off;

// Both ways: the reads of each kind in the frame under way.
std::uint32_t readsThisFrame[READ_KINDS] = {};

// Recording.
std::int32_t recordedSeed = 0;
std::uint32_t framesRecorded = 0;
bool recordedEnd = false;
DeltaRunWriter writers[TAPE_STREAMS];

// Playing back.
Replay playing;  // the tape's bytes, which the readers point into
DeltaRunReader readers[TAPE_STREAMS];
std::uint32_t framesPlayed = 0;
bool exitPlayed = false;
bool frameOpen = false;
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
    if (frameOpen) return;
    frameOpen = true;
    for (int kind = 0; kind < READ_KINDS; ++kind) {
        if (!nextDeltaRun(readers[COUNTS_STREAM + kind], expectedThisFrame[kind])) {
            expectedThisFrame[kind] = 0;
            differs(framesPlayed + 1, "the recording has no more frames");
        }
    }
}

std::uint32_t answer(ReadKind kind, std::uint32_t real)
{
    if (mode == Mode::Recording) {
        ++readsThisFrame[kind];
        appendDeltaRun(writers[ANSWERS_STREAM + kind], real);
    }
    return real;
}

// The recorded answer, or nothing once the game has asked what the recording
// did not: it has gone another way, and the frame is its last.
std::uint32_t playedAnswer(ReadKind kind)
{
    openPlayedFrame();
    const std::uint32_t asked = ++readsThisFrame[kind];
    if (asked > expectedThisFrame[kind]) {
        differs(framesPlayed + 1, "the game read " + std::string(readName(kind)) + " more often than the recording (" +
                                      times(expectedThisFrame[kind]) + ")");
        return 0;
    }
    std::uint32_t value = 0;
    if (!nextDeltaRun(readers[ANSWERS_STREAM + kind], value))
        differs(framesPlayed + 1, "the recording's answers for " + std::string(readName(kind)) + " end early");
    return value;
}

// Compares the state now with the recording's next snapshot, field by field.
void compareSnapshot()
{
    std::uint32_t now[GAME_FIELD_COUNT];
    gameFieldBits(game, now);
    std::uint32_t recorded[GAME_FIELD_COUNT];
    for (int field = 0; field < GAME_FIELD_COUNT; ++field) {
        if (!nextDeltaRun(readers[SNAPSHOT_STREAM + field], recorded[field])) {
            differs(framesPlayed, "the recording keeps no state after it");
            return;
        }
    }
    std::string first;
    int others = 0;
    int field = 0;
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
    if (!first.empty()) differs(framesPlayed, first);
}

void endPlayedFrame(bool goesOn)
{
    openPlayedFrame();
    for (int kind = 0; kind < READ_KINDS; ++kind) {
        if (readsThisFrame[kind] < expectedThisFrame[kind])
            differs(framesPlayed + 1, "the game read " + std::string(readName(kind)) + " " +
                                          times(readsThisFrame[kind]) + ", the recording " +
                                          times(expectedThisFrame[kind]));
    }
    frameOpen = false;
    if (!goesOn) {
        exitPlayed = true;
        if (framesPlayed != playing.frames || !playing.ended)
            differs(framesPlayed + 1, "the game ended, the recording played " + std::to_string(playing.frames) +
                                          " frames" + (playing.ended ? " before it ended" : ""));
        // The exit test changes nothing: the state is the one after the last frame.
        compareSnapshot();
        return;
    }
    if (framesPlayed >= playing.frames) {
        differs(framesPlayed + 1, "the recording ended the game here, the game played on");
        return;
    }
    ++framesPlayed;
    if (framesPlayed % playing.snapshotInterval == 0) compareSnapshot();
    if (framesPlayed == playing.frames && !playing.ended) compareSnapshot();
}

void resetFrame()
{
    for (std::uint32_t& reads : readsThisFrame) reads = 0;
}

}  // namespace

std::int32_t tapedSeed()
{
    if (mode == Mode::Playing) return playing.seed;
    const std::int32_t seed = liveMilliseconds();
    if (mode == Mode::Recording) recordedSeed = seed;
    return seed;
}

std::int32_t tapedMilliseconds()
{
    if (mode == Mode::Playing) return static_cast<std::int32_t>(playedAnswer(READ_CLOCK));
    return static_cast<std::int32_t>(answer(READ_CLOCK, static_cast<std::uint32_t>(liveMilliseconds())));
}

int tapedKeyHit(int key)
{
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
    } else if (mode == Mode::Recording && !recordedEnd) {
        for (int kind = 0; kind < READ_KINDS; ++kind)
            appendDeltaRun(writers[COUNTS_STREAM + kind], readsThisFrame[kind]);
        if (!goesOn) {
            recordedEnd = true;
        } else if (++framesRecorded % SNAPSHOT_INTERVAL == 0) {
            std::uint32_t bits[GAME_FIELD_COUNT];
            gameFieldBits(game, bits);
            for (int field = 0; field < GAME_FIELD_COUNT; ++field)
                appendDeltaRun(writers[SNAPSHOT_STREAM + field], bits[field]);
        }
    }
    resetFrame();
}

void startTapeRecording()
{
    stopTape();
    mode = Mode::Recording;
}

bool tapeRecording()
{
    return mode == Mode::Recording;
}

Replay recordedReplay()
{
    Replay replay;
    replay.seed = recordedSeed;
    replay.frames = framesRecorded;
    replay.ended = recordedEnd;
    replay.finalDigest = addToStateDigest(STATE_DIGEST_START, game);
    std::uint32_t bits[GAME_FIELD_COUNT];
    gameFieldBits(game, bits);
    for (int stream = 0; stream < TAPE_STREAMS; ++stream) {
        DeltaRunWriter copy = writers[stream];
        // The last snapshot: the state after the last frame played.
        if (stream >= SNAPSHOT_STREAM) appendDeltaRun(copy, bits[stream - SNAPSHOT_STREAM]);
        replay.streams[stream] = closedDeltaRuns(std::move(copy));
    }
    return replay;
}

std::uint32_t recordedFrames()
{
    return framesRecorded;
}

void startTapePlayback(const Replay& replay)
{
    stopTape();
    playing = replay;
    if (playing.snapshotInterval == 0) playing.snapshotInterval = SNAPSHOT_INTERVAL;
    for (int stream = 0; stream < TAPE_STREAMS; ++stream) readers[stream] = readDeltaRuns(playing.streams[stream]);
    mode = Mode::Playing;
}

bool tapePlaying()
{
    if (mode != Mode::Playing || !difference.empty()) return false;
    return framesPlayed < playing.frames || (playing.ended && !exitPlayed);
}

std::uint32_t playedFrames()
{
    return framesPlayed;
}

std::string tapeDifference()
{
    std::string what = difference;
    std::uint32_t frame = differenceFrame;
    if (what.empty() && addToStateDigest(STATE_DIGEST_START, game) != playing.finalDigest) {
        what = "the state differs from the recording's digest";
        frame = framesPlayed;
    }
    // Whatever the recording holds past where the game stopped is a difference too.
    for (int stream = 0; stream < TAPE_STREAMS && what.empty(); ++stream) {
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
    recordedSeed = 0;
    framesRecorded = 0;
    recordedEnd = false;
    for (DeltaRunWriter& writer : writers) writer = DeltaRunWriter{};
    playing = Replay{};
    for (DeltaRunReader& reader : readers) reader = DeltaRunReader{};
    framesPlayed = 0;
    exitPlayed = false;
    frameOpen = false;
    differenceFrame = 0;
    difference.clear();
}
