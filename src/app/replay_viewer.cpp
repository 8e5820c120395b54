#include "app/replay_viewer.h"

#include <cstdio>
#include <string>

#include "app/kept_files.h"
#include "app/main_loop.h"
#include "app/replay_files.h"
#include "app/startup.h"
#include "audio/sound_output.h"
#include "game/replay_tape.h"
#include "platform/input.h"
#include "platform/presentation.h"
#include "platform/quit_signals.h"
#include "platform/sound.h"
#include "platform/window.h"

namespace {

constexpr int KEY_P = 'P';
constexpr int KEY_RIGHT = 39;
constexpr int FAST_FRAMES = 4;                // frames played for each one shown while fast
constexpr int PAUSED_FRAMES_PER_SECOND = 10;  // the still picture, shown again for a window uncovered

// The viewer's own state, apart from the game's.
bool viewerPaused = false;
bool viewerStopped = false;
int playingFrameRate = 60;

bool loadReplay(const std::string& path, Replay& replay)
{
    std::string fault;
    if (readReplayFile(path, replay, fault)) return true;
    std::fprintf(stderr, "varnocle: %s\n", fault.c_str());
    return false;
}

// The line the player reads at the end, and the exit status.
int sayHowItWent(const Replay& replay, bool stoppedEarly)
{
    const std::string difference = stoppedEarly ? "" : tapeDifference();
    if (stoppedEarly) {
        std::printf("replay stopped after %u of %u frames, all of them as recorded\n", playedFrames(), replay.frames);
    } else if (difference.empty()) {
        std::printf("replay matched: %u frames\n", replay.frames);
    } else {
        std::string version;
        if (replay.gameVersion != VARNOCLE_VERSION)
            version = " (recorded by version " + replay.gameVersion + ", played by " VARNOCLE_VERSION ")";
        std::printf("replay differed at %s%s\n", difference.c_str(), version.c_str());
    }
    std::fflush(stdout);
    stopTape();
    return difference.empty() ? 0 : 1;
}

}  // namespace

bool watchReplayStep()
{
    if (!tapePlaying()) return false;
    // The viewer's own keys, from the player's devices, never from the tape.
    if (KeyHit(KEY_ESCAPE) != 0 || TerminateRequested()) {
        viewerStopped = true;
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
        runFrame();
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

int checkReplay(const std::string& path)
{
    Replay replay;
    if (!loadReplay(path, replay)) return 1;
    startTapePlayback(replay);
    startGameUnseen();
    bool stopped = false;
    while (tapePlaying()) {
        if (QuitSignalReceived()) {
            stopped = true;
            break;
        }
        runFrame();
    }
    return sayHowItWent(replay, stopped);
}
