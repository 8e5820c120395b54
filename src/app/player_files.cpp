#include "app/player_files.h"

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>
#include <utility>

#include "app/kept_files.h"
#include "app/records.h"
#include "app/replay_files.h"
#include "audio/sound_output.h"
#include "game/game_state.h"
#include "game/replay_tape.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/presentation.h"
#include "platform/process.h"
#include "platform/quit_signals.h"
#include "platform/sound.h"

namespace {

// Main thread only.
bool opened = false;
bool watching = false;
bool settingsWritable = true;
bool recordsWritable = true;
Settings stored;  // the settings as this game has them
Records kept;     // what the records file said at start
bool lastFullScreen = false;
bool lastMuted = false;
int lastVolume = 10;
// This run's replay: when it started, and when and at which frame it was
// last handed to the writer.
std::int64_t runStart = 0;
std::uint32_t replayHandedAt = 0;  // the clock then, in milliseconds
std::uint32_t framesHanded = 0;
bool wasPaused = false;

// What waits for the writer, under its mutex. A newer request replaces an
// older one not yet written; changed keys and counts add up, and a failed save
// keeps them, and asks for a last try at exit.
struct Pending {
    bool settings = false;
    Settings settingsToWrite;
    SettingsChange settingsChanged;
    bool settingsFailed = false;
    bool records = false;
    Records bests;
    std::int64_t newGames = 0;
    std::int64_t newPoints = 0;
    bool recordsFailed = false;
    bool replay = false;
    Replay replayToWrite;
    bool stop = false;
};
// The writer and what it shares with the game are never destroyed while it
// runs: a game that ends through a fatal error exits with the writer still
// waiting on them (a condition variable destroyed under a waiting thread hangs
// the exit), and the old files stay whole.
std::mutex& pendingMutex = *new std::mutex;
std::condition_variable& pendingChanged = *new std::condition_variable;
Pending& pending = *new Pending;
std::thread* writer = nullptr;
// The writer's own: the name this run's replay took at its first write.
std::string& replayName = *new std::string;

// One round of the writer: what is pending taken and written, what failed
// kept back for the next round. Called and returning with the mutex held.
void writePendingJob(std::unique_lock<std::mutex>& hold)
{
    const Pending job = std::move(pending);
    pending.settings = false;
    pending.settingsChanged = SettingsChange{};
    pending.records = false;
    pending.replay = false;
    pending.replayToWrite = Replay{};
    pending.newGames = 0;
    pending.newPoints = 0;
    hold.unlock();
    const bool settingsSaved = !job.settings || saveSettings(job.settingsToWrite, job.settingsChanged);
    Records merged;
    const bool recordsSaved = !job.records || saveRecords(job.bests, job.newGames, job.newPoints, merged);
    if (job.replay) keepReplay(job.replayToWrite, replayName);
    hold.lock();
    if (job.settings) pending.settingsFailed = !settingsSaved;
    if (!settingsSaved) {
        pending.settingsChanged.fullScreen |= job.settingsChanged.fullScreen;
        pending.settingsChanged.muted |= job.settingsChanged.muted;
        pending.settingsChanged.rumble |= job.settingsChanged.rumble;
        pending.settingsChanged.volume |= job.settingsChanged.volume;
    }
    if (job.records) pending.recordsFailed = !recordsSaved;
    if (!recordsSaved) {
        pending.newGames += job.newGames;
        pending.newPoints += job.newPoints;
    }
}

bool somethingPending()
{
    return pending.settings || pending.records || pending.replay;
}

void writeWhatIsPending()
{
    // The quit signals are the main thread's to handle, at its next frame.
    HoldQuitSignalsInThisThread();
    std::unique_lock<std::mutex> hold(pendingMutex);
    for (;;) {
        pendingChanged.wait(hold, [] { return pending.stop || somethingPending(); });
        if (!somethingPending()) return;
        writePendingJob(hold);
    }
}

// Wakes the writer; where the process has no threads (a browser's page), the
// game's own thread writes at once, at the checkpoint that asked.
void handToWriter()
{
    if (ProcessRunsThreads()) {
        pendingChanged.notify_one();
        return;
    }
    std::unique_lock<std::mutex> hold(pendingMutex);
    if (somethingPending()) writePendingJob(hold);
}

void requestSettings(SettingsChange changed)
{
    if (!settingsWritable) return;
    {
        const std::lock_guard<std::mutex> hold(pendingMutex);
        pending.settings = true;
        pending.settingsToWrite = stored;
        pending.settingsChanged.fullScreen |= changed.fullScreen;
        pending.settingsChanged.muted |= changed.muted;
        pending.settingsChanged.rumble |= changed.rumble;
        pending.settingsChanged.volume |= changed.volume;
    }
    handToWriter();
}

void requestRecords(const RecordsNews& news)
{
    if (!recordsWritable) return;
    {
        const std::lock_guard<std::mutex> hold(pendingMutex);
        pending.records = true;
        pending.bests = news.bests;
        pending.newGames += news.newGames;
        pending.newPoints += news.newPoints;
    }
    handToWriter();
}

// This run's replay so far, whole, for the writer to pack and keep.
void requestReplay()
{
    // The replays live beside the records: where those have no place, neither
    // have they, and the player has been told so.
    if (!recordsWritable || !tapeRecording() || recordedFrames() == 0) return;
    Replay replay = recordedReplay();
    replay.gameVersion = VARNOCLE_VERSION;
    replay.startTime = runStart;
    const Records bests = runBests();
    replay.highestLevel = bests.highestLevel;
    replay.longestRally = bests.longestRally;
    replayHandedAt = static_cast<std::uint32_t>(Milliseconds());
    framesHanded = replay.frames;
    {
        const std::lock_guard<std::mutex> hold(pendingMutex);
        pending.replay = true;
        pending.replayToWrite = std::move(replay);
    }
    handToWriter();
}

}  // namespace

void loadPlayerFiles()
{
    // Nothing here waits for another game's lock: only the writer does.
    const Kept settingsKept = loadSettings(stored, DamageNote::LeftToRepair);
    const Kept recordsKept = loadRecords(kept, DamageNote::LeftToRepair);
    settingsWritable = settingsKept != Kept::Unwritable;
    recordsWritable = recordsKept != Kept::Unwritable;
    setSoundMuted(stored.muted);
    setSoundVolume(stored.volume);
    SetControllerRumble(stored.rumble);
    pending = Pending{};
    replayName.clear();
    runStart = static_cast<std::int64_t>(std::time(nullptr));
    if (ProcessRunsThreads()) writer = new std::thread(writeWhatIsPending);
    opened = true;
    // A damaged file is set aside and written anew at once with what could be
    // read, not left for the player's next change to repair.
    if (settingsKept == Kept::Damaged) requestSettings(SettingsChange{});
    if (recordsKept == Kept::Damaged) requestRecords(RecordsNews{kept, 0, 0});
}

void restorePlayerWindow()
{
    if (!opened) return;
    if (stored.fullScreen) {
        SetFullScreen(true);
        // Where start-up put the pointer, on the paddle, in the window as it is now.
        MoveMouse(100, game.centerY);
    }
    lastFullScreen = FullScreen();
    lastMuted = soundMuted();
    lastVolume = soundVolume();
    replayHandedAt = static_cast<std::uint32_t>(Milliseconds());
    framesHanded = 0;
    wasPaused = game.paused != 0;
    startRecordsWatch(kept);
    watching = true;
}

void watchForPlayerFiles()
{
    if (!watching) return;
    const bool fullScreen = FullScreen();
    const bool muted = soundMuted();
    const int volume = soundVolume();
    // Only the player's own changes are stored: a mute the game was started
    // with (--mute) is not, until the player toggles the sound.
    const SettingsChange changed{fullScreen != lastFullScreen, muted != lastMuted, false, volume != lastVolume};
    if (changed.fullScreen || changed.muted || changed.volume) {
        if (changed.fullScreen) stored.fullScreen = fullScreen;
        if (changed.muted) stored.muted = muted;
        if (changed.volume) stored.volume = volume;
        lastFullScreen = fullScreen;
        lastMuted = muted;
        lastVolume = volume;
        requestSettings(changed);
    }
    if (watchFrameForRecords()) requestRecords(takeRecordsNews());
    // A minute of play at most is lost to a crash, and nothing of it to a
    // game killed while paused (left for another window, say).
    const bool pausedNow = game.paused != 0 && !wasPaused;
    wasPaused = game.paused != 0;
    const auto sinceHanded = static_cast<std::uint32_t>(Milliseconds()) - replayHandedAt;
    if (recordedFrames() != framesHanded && (pausedNow || sinceHanded >= REPLAY_CHECKPOINT_MILLISECONDS))
        requestReplay();
}

bool playerRumble()
{
    return stored.rumble;
}

void setPlayerRumble(bool on)
{
    SetControllerRumble(on);
    if (stored.rumble == on) return;
    stored.rumble = on;
    if (opened) requestSettings(SettingsChange{false, false, true, false});
}

void closePlayerFiles()
{
    if (!opened) return;
    if (watching && recordsNewsWaiting()) requestRecords(takeRecordsNews());
    if (watching) requestReplay();
    {
        const std::lock_guard<std::mutex> hold(pendingMutex);
        // What a failed save kept back gets a last try.
        if (pending.settingsFailed) pending.settings = true;
        if (pending.recordsFailed) pending.records = true;
        pending.stop = true;
    }
    if (writer == nullptr) {
        if (!ProcessRunsThreads()) handToWriter();
    } else {
        pendingChanged.notify_one();
        writer->join();
        delete writer;
        writer = nullptr;
    }
    opened = false;
    watching = false;
}
