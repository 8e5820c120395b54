#include "app/replay_viewer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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
#include "platform/gl.h"
#include "platform/input.h"
#include "platform/presentation.h"
#include "platform/quit_signals.h"
#include "platform/sound.h"
#include "platform/told_player.h"
#include "platform/window.h"
#include "render/scene_target.h"
#include "render/viewer_line.h"

namespace {

constexpr int KEY_P = 'P';
constexpr int KEY_F = 'F';
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_PAGE_UP = 33;
constexpr int KEY_PAGE_DOWN = 34;
constexpr int KEY_HOME = 36;
constexpr int KEY_LEFT = 37;
constexpr int KEY_RIGHT = 39;
constexpr int FAST_FRAMES = 4;                // frames played for each one shown while fast
constexpr int PAUSED_FRAMES_PER_SECOND = 10;  // the still picture, shown again for a window uncovered
constexpr std::uint32_t FRAMES_PER_SECOND = 60;
constexpr std::uint32_t SEEK_STEP = 10 * FRAMES_PER_SECOND;  // Left and Right: 10 s
// A place is kept every so many frames played: a seek back plays at most
// this many frames unseen from the place before it.
constexpr std::uint32_t PLACE_INTERVAL = 5 * FRAMES_PER_SECOND;
// Frames played unseen for each one shown on the way to a far place: a seek
// to the next level's start, however far, shows its way at this speed, and
// the viewer's keys still answer between two shown frames.
constexpr std::uint32_t SEEK_FRAMES_A_STEP = 600;
// Page Up within this time of a level's start goes to the start before it.
constexpr std::uint32_t LEVEL_START_SLACK = 2 * FRAMES_PER_SECOND;

// One place the viewer has passed, to return to: everything the next frames
// follow from.
struct ViewerPlace {
    std::uint32_t frame = 0;
    bool levelStart = false;  // the first frame of a level (or the replay's start)
    int level = 0;
    GameState state;
    std::int32_t random = 0;
    TapePlace tape;
    RecordsWatchPlace watch;
};

// The viewer's own state, apart from the game's.
bool viewerPaused = false;
bool viewerStopped = false;
bool viewerClosed = false;  // stopped by a close request or a quit signal, not by Escape
int playingFrameRate = 60;
Replay watchedReplay;                   // the replay being watched: its length and its snapshots
std::vector<ViewerPlace> viewerPlaces;  // by frame, each frame once
int levelBefore = 0;                    // the level after the frame before
bool seeking = false;                   // playing unseen towards seekGoal
std::uint32_t seekGoal = 0;             // the frame to stop after; with seekNextLevel, the furthest
bool seekNextLevel = false;             // stop at the next level's start instead
// The run's peak: its highest level, and the frame that first reached it as
// far as known: exact once played past, else the first snapshot that shows it.
int peakLevel = 0;
std::uint32_t peakFrame = 0;
bool peakExact = false;
std::string& viewerLine = *new std::string;
std::string& keysLine = *new std::string;

bool loadReplayFile(const std::string& path, Replay& replay)
{
    std::string fault;
    if (readReplayFile(path, replay, fault)) return true;
    TellPlayer(fault);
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

std::string viewerTimeOf(std::uint32_t frame)
{
    const std::uint32_t seconds = frame / FRAMES_PER_SECOND;
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
    return text;
}

// The last frame a seek may reach: the one before the tape's end, so that a
// seek never ends the viewer.
std::uint32_t lastSeekable()
{
    return watchedReplay.frames > 0 ? watchedReplay.frames - 1 : 0;
}

// Keeps the place the game stands at now, once per frame.
void keepPlace(bool levelStart)
{
    const std::uint32_t frame = playedFrames();
    auto at = std::lower_bound(viewerPlaces.begin(), viewerPlaces.end(), frame,
                               [](const ViewerPlace& place, std::uint32_t f) { return place.frame < f; });
    if (at != viewerPlaces.end() && at->frame == frame) {
        at->levelStart = at->levelStart || levelStart;
        return;
    }
    viewerPlaces.insert(
        at, ViewerPlace{frame, levelStart, game.level, game, RandomState(), tapePlace(), recordsWatchPlace()});
}

// After every frame played, seen or not: the places worth keeping, and the peak.
void noteFrame()
{
    const bool newLevel = game.level != levelBefore;
    levelBefore = game.level;
    if (newLevel || playedFrames() % PLACE_INTERVAL == 0) keepPlace(newLevel);
    if (game.level >= peakLevel && (!peakExact || game.level > peakLevel)) {
        peakLevel = game.level;
        peakFrame = playedFrames();
        peakExact = true;
    }
}

// The replay's peak as its snapshots tell it, before any of it is played.
void findPeakInSnapshots()
{
    peakLevel = 0;
    peakFrame = 0;
    peakExact = false;
    const std::vector<std::uint32_t> levels = snapshotValues(watchedReplay, "level");
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const auto level = static_cast<int>(levels[i]);
        if (level <= peakLevel) continue;
        peakLevel = level;
        const bool last = i + 1 == levels.size();
        peakFrame = last ? watchedReplay.frames : static_cast<std::uint32_t>(i + 1) * watchedReplay.snapshotInterval;
    }
    // A level reached and lost between two snapshots is in the replay's own
    // record of the run, without its time.
    if (watchedReplay.highestLevel > peakLevel) {
        peakLevel = static_cast<int>(watchedReplay.highestLevel);
        peakFrame = 0;
    }
}

void returnTo(const ViewerPlace& place)
{
    game = place.state;
    SeedRandom(place.random);
    returnToTapePlace(place.tape);
    returnToRecordsWatchPlace(place.watch);
    levelBefore = place.level;
}

// Plays to the given frame and shows it: from the latest place before it
// where it lies behind, unseen to the frame before it, and it seen.
void seekTo(std::uint32_t frame)
{
    // A replay of a frame or none has nowhere to go.
    if (lastSeekable() == 0) return;
    frame = std::clamp<std::uint32_t>(frame, 1, lastSeekable());
    if (frame <= playedFrames()) {
        auto at = std::upper_bound(viewerPlaces.begin(), viewerPlaces.end(), frame - 1,
                                   [](std::uint32_t f, const ViewerPlace& place) { return f < place.frame; });
        // The first place is the replay's start, which is before any frame.
        if (at != viewerPlaces.begin()) --at;
        returnTo(*at);
    }
    seeking = frame > playedFrames();
    seekGoal = frame;
    seekNextLevel = false;
}

void seekToLevelStart(bool next)
{
    const std::uint32_t now = playedFrames();
    if (next) {
        seeking = now < lastSeekable();
        seekGoal = lastSeekable();
        seekNextLevel = true;
        return;
    }
    // The start of this level, or of the one before when this one has only
    // just begun: as a music player's "previous".
    std::uint32_t goal = 0;
    for (const ViewerPlace& place : viewerPlaces)
        if (place.levelStart && place.frame + LEVEL_START_SLACK <= now) goal = place.frame;
    seekTo(goal);
}

void updateLines()
{
    viewerLine = viewerTimeOf(playedFrames()) + " / " + viewerTimeOf(watchedReplay.frames) + "   level " +
                 std::to_string(game.level);
    if (peakLevel > 0) {
        viewerLine += "   peak: level " + std::to_string(peakLevel);
        if (peakExact)
            viewerLine += " at " + viewerTimeOf(peakFrame);
        else if (peakFrame > 0)
            viewerLine += " by " + viewerTimeOf(peakFrame);
    }
    if (seeking) viewerLine += "   seeking...";
    if (viewerPaused) viewerLine += "   (paused)";
    keysLine = EscapeQuits()
                   ? "Left/Right 10 s - PgUp/PgDn level - Home start - F or right button 4x - P pause - Esc stops"
                   : "Left/Right 10 s - PgUp/PgDn level - Home start - F or right button 4x - P pause - "
                     "Backspace stops";
}

// Plays one frame, unseen or shown, and notes it.
void playFrame(bool shown)
{
    ShowFrames(shown);
    if (runFrame()) watchFrameForRecords();
    if (tapePlaying()) noteFrame();
}

void watchDroppedFile()
{
    std::string path;
    if (!TakeDroppedFile(path)) return;
    Replay replay;
    // A file that is no replay of ours changes nothing: the viewer goes on.
    if (!loadReplayFile(path, replay)) return;
    sayHowItWent(watchedReplay, true);
    // The new landscape from the new seed, as start-up makes it.
    destroySceneTarget(sceneTarget);
    const GLuint textures[] = {spriteTextureA, spriteTextureB, backgroundNormalTexture};
    glDeleteTextures(3, textures);
    // The tape plays from the viewer's own copy, which outlives this call.
    watchedReplay = std::move(replay);
    startTapePlayback(watchedReplay);
    resetGameState();
    computeScreenCentre();
    computeGameFromSeed(tapedSeed());
    startReplayRecordsWatch();
    beginViewing(watchedReplay);
    SetAppTitle("Varnocle replay");
    if (viewerPaused) SetFrameRateCap(playingFrameRate);
    viewerPaused = false;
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

// Presses of the viewer's keys made before it began were for something else:
// the Backspace that took the pause menu back a screen, the arrows that set
// the volume. Counted still, they would stop the replay at once or seek it.
void forgetViewerKeys()
{
    for (const int key : {KEY_BACKSPACE, KEY_LEFT, KEY_RIGHT, KEY_HOME, KEY_PAGE_UP, KEY_PAGE_DOWN}) KeyHit(key);
}

void beginViewing(const Replay& replay)
{
    watchedReplay = replay;
    viewerPlaces.clear();
    seeking = false;
    seekNextLevel = false;
    findPeakInSnapshots();
    // The place the tape starts from, before the first frame.
    levelBefore = game.level;
    keepPlace(true);
}

void drawViewerLine()
{
    if (viewerLine.empty()) return;
    const char* lines[] = {viewerLine.c_str(), keysLine.c_str()};
    drawViewerLines(lines, 2);
}

bool watchReplayStep()
{
    if (!tapePlaying()) return false;
    // The viewer's own keys, from the player's devices, never from the tape.
    // Backspace too: in a page Escape pauses, as P does.
    const bool escape = KeyHit(KEY_ESCAPE) + KeyHit(KEY_BACKSPACE) != 0;
    if (escape || TerminateRequested()) {
        viewerStopped = true;
        viewerClosed = !escape;
        return false;
    }
    watchDroppedFile();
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
    const std::uint32_t now = playedFrames();
    if (KeyHit(KEY_LEFT) != 0) seekTo(now > SEEK_STEP ? now - SEEK_STEP : 0);
    if (KeyHit(KEY_RIGHT) != 0) seekTo(now + SEEK_STEP);
    if (KeyHit(KEY_HOME) != 0) seekTo(0);
    if (KeyHit(KEY_PAGE_UP) != 0) seekToLevelStart(false);
    if (KeyHit(KEY_PAGE_DOWN) != 0) seekToLevelStart(true);

    // On the way to a place: frames unseen and unheard, a batch a step, the
    // last of each shown, whether the viewer is paused or not.
    if (seeking) {
        hearFrames(false);
        const int levelAtStart = game.level;
        for (std::uint32_t frame = 1; frame <= SEEK_FRAMES_A_STEP && seeking && tapePlaying(); ++frame) {
            playFrame(frame == SEEK_FRAMES_A_STEP || playedFrames() + 1 == seekGoal);
            if (seekNextLevel && game.level != levelAtStart) {
                // Found unseen: played again up to it, and it shown.
                seekTo(playedFrames());
                continue;
            }
            seeking = playedFrames() < seekGoal;
        }
        hearFrames(true);
        ShowFrames(true);
        updateLines();
        return tapePlaying();
    }
    updateLines();
    if (viewerPaused) {
        Flip(1);
        return true;
    }
    const int frames = KeyDown(KEY_F) || MouseButtonDown(2) ? FAST_FRAMES : 1;
    // Only the last of them is shown; the others are drawn all the same,
    // through one pixel.
    for (int frame = 1; frame <= frames && tapePlaying(); ++frame) {
        playFrame(frame == frames);
        updateLines();
    }
    ShowFrames(true);
    return tapePlaying();
}

bool replayStoppedByViewer()
{
    return viewerStopped;
}

bool viewerSeeking()
{
    return seeking;
}

int watchReplay(const std::string& path)
{
    Replay replay;
    if (!loadReplayFile(path, replay)) return 1;
    return watchLoadedReplay(replay);
}

int watchLoadedReplay(const Replay& replay)
{
    // As the player likes to see and hear the game; nothing is written back.
    Settings settings;
    loadSettings(settings, DamageNote::SaidNow);
    setSoundMuted(settings.muted);
    setSoundVolume(settings.volume);
    LeavePointerToPlayer(true);
    startTapePlayback(replay);
    if (!startGame()) {
        // Closed while the textures were computed: stopped before its first frame.
        const int status = sayHowItWent(replay, true);
        shutdownGame();
        return status;
    }
    startReplayRecordsWatch();
    beginViewing(replay);
    SetAppTitle("Varnocle replay");
    if (settings.fullScreen) SetFullScreen(true);
    // Kept off-screen, the frame can be shown again while the viewer pauses.
    KeepFrameOffScreen(true);
    while (watchReplayStep()) {
    }
    const int status = sayHowItWent(watchedReplay, replayStoppedByViewer());
    viewerLine.clear();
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
    const RecordsWatchPlace runWatch = recordsWatchPlace();
    const GameState run = game;
    const std::int32_t generator = RandomState();
    const GLuint runLandscape = backgroundNormalTexture;
    const int frameCap = FrameRateCap();

    viewerPaused = false;
    viewerStopped = false;
    viewerClosed = false;
    SetMouseVisible(true);
    LeavePointerToPlayer(true);
    forgetViewerKeys();
    startTapePlayback(replay);
    SetAppTitle("Varnocle replay");
    const bool started = computeLandscapeShown(tapedSeed());
    if (started) {
        startReplayRecordsWatch();
        beginViewing(replay);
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
    returnToRecordsWatchPlace(runWatch);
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
    if (!loadReplayFile(path, replay)) return 1;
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
