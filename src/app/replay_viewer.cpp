#include "app/replay_viewer.h"

#include <cstdio>
#include <string>

#include "app/kept_files.h"
#include "app/main_loop.h"
#include "app/records.h"
#include "app/replay_files.h"
#include "app/startup.h"
#include "audio/sound_output.h"
#include "core/quoted.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/replay_tape.h"
#include "platform/input.h"
#include "platform/presentation.h"
#include "platform/quit_signals.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "render/scene_target.h"

namespace {

constexpr int KEY_P = 'P';
constexpr int KEY_RIGHT = 39;
constexpr int FAST_FRAMES = 4;                // frames played for each one shown while fast
constexpr int PAUSED_FRAMES_PER_SECOND = 10;  // the still picture, shown again for a window uncovered

// The viewer's own state, apart from the game's.
bool viewerPaused = false;
bool viewerStopped = false;
bool viewerClosed = false;  // stopped by a close request or a quit signal, not by Escape
int playingFrameRate = 60;

bool loadReplay(const std::string& path, Replay& replay)
{
    std::string fault;
    if (readReplayFile(path, replay, fault)) return true;
    std::fprintf(stderr, "varnocle: %s\n", fault.c_str());
    return false;
}

// Where the header's records (what --replays lists, and what keeps the record
// run) differ from the play's: empty when they agree.
std::string recordsDifference(const Replay& replay)
{
    const Records played = runBests();
    std::string said;
    auto compare = [&said](const char* what, std::int64_t inHeader, std::int64_t inPlay) {
        if (inHeader == inPlay) return;
        said += std::string(said.empty() ? "" : ", ") + what + " " + std::to_string(inPlay) + " here and " +
                std::to_string(inHeader) + " in the header";
    };
    compare("highest level", replay.highestLevel, played.highestLevel);
    compare("longest rally", replay.longestRally, played.longestRally);
    compare("frames", replay.frames, playedFrames());
    return said;
}

// The line the player reads at the end, and the exit status.
int sayHowItWent(const Replay& replay, bool stoppedEarly)
{
    bool asRecorded = false;
    std::printf("%s\n", replayVerdict(replay, stoppedEarly, asRecorded).c_str());
    std::fflush(stdout);
    stopTape();
    return asRecorded ? 0 : 1;
}

}  // namespace

std::string replayVerdict(const Replay& replay, bool stoppedEarly, bool& asRecorded)
{
    const std::string difference = stoppedEarly ? "" : tapeDifference();
    // A replay of the first format is checked as it always was: its writers
    // left the records out now and then.
    const bool recordsChecked = replay.drawingKept && !stoppedEarly && difference.empty();
    const std::string records = recordsChecked ? recordsDifference(replay) : "";
    asRecorded = difference.empty() && records.empty();
    const std::string frames = std::to_string(replay.frames);
    if (stoppedEarly)
        return "replay stopped after " + std::to_string(playedFrames()) + " of " + frames +
               " frames, all of them as recorded";
    if (asRecorded) return "replay matched: " + frames + " frames";
    if (difference.empty())
        return "replay matched, but the header's records differ: " + frames + " frames (" + records + ")";
    std::string version;
    if (replay.gameVersion != VARNOCLE_VERSION)
        version = " (recorded by version " + printableLine(replay.gameVersion) + ", played by " VARNOCLE_VERSION ")";
    return "replay differed at " + printableLine(difference) + version;
}

bool watchReplayStep()
{
    if (!tapePlaying()) return false;
    // The viewer's own keys, from the player's devices, never from the tape.
    const bool escape = KeyHit(KEY_ESCAPE) != 0;
    if (escape || TerminateRequested()) {
        viewerStopped = true;
        viewerClosed = !escape;
        return false;
    }
    if (KeyHit(KEY_P) != 0) {
        viewerPaused = !viewerPaused;
        SetAppTitle(viewerPaused ? "Varnocle replay (paused)" : "Varnocle replay");
        // The still picture needs showing only now and then (a window uncovered).
        if (viewerPaused) {
            playingFrameRate = FrameRateCap();
            SetFrameRateCap(PAUSED_FRAMES_PER_SECOND);
        } else {
            SetFrameRateCap(playingFrameRate);
        }
    }
    if (KeyHit('M') != 0) setSoundMuted(!soundMuted());
    if (viewerPaused) {
        Flip(1);
        return true;
    }
    const int frames = KeyDown(KEY_RIGHT) || MouseButtonDown(2) ? FAST_FRAMES : 1;
    // Only the last of them is shown; the others are drawn all the same,
    // through one pixel.
    for (int frame = 1; frame <= frames && tapePlaying(); ++frame) {
        ShowFrames(frame == frames);
        if (runFrame()) watchFrameForRecords();
    }
    ShowFrames(true);
    return tapePlaying();
}

bool replayStoppedByViewer()
{
    return viewerStopped;
}

int watchReplay(const std::string& path)
{
    Replay replay;
    if (!loadReplay(path, replay)) return 1;
    // As the player likes to see and hear the game; nothing is written back.
    Settings settings;
    loadSettings(settings, DamageNote::SaidNow);
    setSoundMuted(settings.muted);
    LeavePointerToPlayer(true);
    startTapePlayback(replay);
    if (!startGame()) {
        // Closed while the textures were computed: stopped before its first frame.
        const int status = sayHowItWent(replay, true);
        shutdownGame();
        return status;
    }
    startReplayRecordsWatch();
    SetAppTitle("Varnocle replay");
    if (settings.fullScreen) SetFullScreen(true);
    // Kept off-screen, the frame can be shown again while the viewer pauses.
    KeepFrameOffScreen(true);
    while (watchReplayStep()) {
    }
    const int status = sayHowItWent(replay, replayStoppedByViewer());
    shutdownGame();
    return status;
}

std::string watchReplayDuringRun(const std::string& path, bool& closed)
{
    closed = false;
    Replay replay;
    std::string fault;
    if (!readReplayFile(path, replay, fault)) {
        std::fprintf(stderr, "varnocle: %s\n", fault.c_str());
        return fault;
    }
    // The run, set aside between two of its frames: everything its next frame
    // depends on that the replay's frames change.
    const bool recording = suspendTapeRecording();
    setRecordsWatchAside();
    const GameState run = game;
    const std::int32_t generator = RandomState();
    const GLuint runLandscape = backgroundNormalTexture;
    const int frameCap = FrameRateCap();

    viewerPaused = false;
    viewerStopped = false;
    viewerClosed = false;
    SetMouseVisible(true);
    LeavePointerToPlayer(true);
    startTapePlayback(replay);
    SetAppTitle("Varnocle replay");
    const bool started = computeLandscapeShown(tapedSeed());
    if (started) {
        startReplayRecordsWatch();
        KeepFrameOffScreen(true);
        while (watchReplayStep()) {
        }
    }
    const bool stoppedEarly = !started || viewerStopped;
    bool asRecorded = false;
    const std::string line = replayVerdict(replay, stoppedEarly, asRecorded);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    // A window closed meanwhile ends the run too; one closed while the
    // landscape was computed still waits among the window's events.
    closed = viewerClosed;

    // The run, back exactly as it was.
    if (backgroundNormalTexture != runLandscape) {
        glDeleteTextures(1, &backgroundNormalTexture);
        backgroundNormalTexture = runLandscape;
    }
    game = run;
    SeedRandom(generator);
    takeRecordsWatchBack();
    if (recording)
        resumeTapeRecording();
    else
        stopTape();
    KeepFrameOffScreen(false);
    SetFrameRateCap(frameCap);
    ShowFrames(true);
    SetAppTitle("Varnocle");
    LeavePointerToPlayer(false);
    SetMouseVisible(true);
    return line;
}

int checkReplay(const std::string& path)
{
    Replay replay;
    if (!loadReplay(path, replay)) return 1;
    startTapePlayback(replay);
    startGameUnseen();
    startReplayRecordsWatch();
    bool stopped = false;
    while (tapePlaying()) {
        if (QuitSignalReceived()) {
            stopped = true;
            break;
        }
        if (runFrame()) watchFrameForRecords();
    }
    return sayHowItWent(replay, stopped);
}
