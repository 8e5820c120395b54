#include "app/records.h"

#include <cstdio>
#include <string>

#include "core/quoted.h"
#include "game/game_state.h"
#include "platform/saved_files.h"

namespace {

constexpr int IN_PLAY = 16;
constexpr int SERVE_START = 128;
constexpr float PULSE_AT_HIT = 0.8f;

// What the watch compares from one frame to the next.
struct Seen {
    int level = 0;
    int playerScore = 0;
    int cpuScore = 0;
    int serveCountdown = SERVE_START;
    float ballVX = 0.0f;
    std::uint8_t paused = 0;
};

bool watching = false;
Seen previous;
Records shown;              // kept records with this run's taken in
Records thisRun;            // this run's own, highest level and longest rally
std::int64_t rally = 0;     // hits since the serve
bool gameCounted = false;   // the current game has had a point
bool bestsChanged = false;  // since the last save
std::int64_t unsavedGames = 0;
std::int64_t unsavedPoints = 0;
char line[96] = "";
bool lineHidden = false;  // a replay's watch

Seen seeNow()
{
    return {game.level, game.playerScore, game.cpuScore, game.serveCountdown, game.ballVX, game.paused};
}

void updateLine()
{
    line[0] = '\0';
    if (!lineHidden && (shown.highestLevel > 0 || shown.longestRally > 0))
        std::snprintf(line, sizeof line, "best level %lld - longest rally %lld",
                      static_cast<long long>(shown.highestLevel), static_cast<long long>(shown.longestRally));
}

// Whose point this frame's was. The scores say it, except where the level step
// has already cleared them: then a level-up after the player's third point and
// an A press in the frame of the computer's point differ only in which way the
// ball was going.
bool playerScored()
{
    if (game.playerScore > previous.playerScore) return true;
    if (game.cpuScore > previous.cpuScore) return false;
    return game.level == previous.level + 1 && previous.playerScore == 2 && previous.ballVX > 0.0f;
}

}  // namespace

void startRecordsWatch(const Records& kept)
{
    lineHidden = false;
    shown = kept;
    thisRun = Records{};
    previous = seeNow();
    rally = 0;
    gameCounted = false;
    bestsChanged = false;
    unsavedGames = 0;
    unsavedPoints = 0;
    watching = true;
    updateLine();
}

namespace {

// A run's watch, set aside while a replay is watched in the middle of it.
struct SetAside {
    bool watching;
    Seen previous;
    Records shown;
    Records thisRun;
    std::int64_t rally;
    bool gameCounted;
    bool bestsChanged;
    std::int64_t unsavedGames;
    std::int64_t unsavedPoints;
    bool lineHidden;
};
SetAside aside;

}  // namespace

void setRecordsWatchAside()
{
    aside = {watching, previous, shown, thisRun, rally, gameCounted, bestsChanged, unsavedGames, unsavedPoints,
             lineHidden};
    watching = false;
}

void takeRecordsWatchBack()
{
    watching = aside.watching;
    previous = aside.previous;
    shown = aside.shown;
    thisRun = aside.thisRun;
    rally = aside.rally;
    gameCounted = aside.gameCounted;
    bestsChanged = aside.bestsChanged;
    unsavedGames = aside.unsavedGames;
    unsavedPoints = aside.unsavedPoints;
    lineHidden = aside.lineHidden;
    updateLine();
}

void startReplayRecordsWatch()
{
    startRecordsWatch(Records{});
    lineHidden = true;
    updateLine();
}

bool watchFrameForRecords()
{
    if (!watching) return false;
    bool saveNow = false;
    const Records before = shown;
    // Only a frame that ran the game's step can hold a hit or a point.
    if (!game.paused) {
        // The glow is set to 0.8 at every paddle hit and only there; every
        // running frame decays it before the hits are looked for.
        if (game.ballPulse == PULSE_AT_HIT) {
            rally = rally + 1;
            if (rally > shown.longestRally) shown.longestRally = rally;
            if (rally > thisRun.longestRally) thisRun.longestRally = rally;
        }
        // A point puts the ball back to its serve in the very frame.
        if (previous.serveCountdown == IN_PLAY && game.serveCountdown == SERVE_START) {
            if (!gameCounted) {
                gameCounted = true;
                shown.gamesPlayed = shown.gamesPlayed + 1;
                unsavedGames = unsavedGames + 1;
            }
            if (playerScored()) {
                shown.pointsWon = shown.pointsWon + 1;
                unsavedPoints = unsavedPoints + 1;
            }
            // The computer's third point: back to level 0, a new game begins.
            if (game.level == 0 && previous.cpuScore == 2 && game.cpuScore == 0) {
                gameCounted = false;
                saveNow = true;
            }
            rally = 0;
        }
    }
    // Levels count however they were reached, the A key included.
    if (game.level > thisRun.highestLevel) thisRun.highestLevel = game.level;
    if (game.level > shown.highestLevel) {
        shown.highestLevel = game.level;
        saveNow = true;
    }
    if (shown.highestLevel != before.highestLevel || shown.longestRally != before.longestRally) {
        bestsChanged = true;
        updateLine();
    }
    if (game.paused && !previous.paused) saveNow = true;
    previous = seeNow();
    return saveNow && recordsNewsWaiting();
}

bool recordsNewsWaiting()
{
    return bestsChanged || unsavedGames > 0 || unsavedPoints > 0;
}

RecordsNews takeRecordsNews()
{
    RecordsNews news{shown, unsavedGames, unsavedPoints};
    bestsChanged = false;
    unsavedGames = 0;
    unsavedPoints = 0;
    return news;
}

Records runBests()
{
    return thisRun;
}

Records shownRecords()
{
    return shown;
}

const char* recordsLine()
{
    return line;
}

int printRecords()
{
    std::string fault;
    const std::string path = SavedFilePath(SavedFile::Records, fault);
    Records records;
    const bool usable = !path.empty() && loadRecords(records, DamageNote::SaidNow) != Kept::Unwritable;
    if (path.empty()) {
        std::printf("No records: %s, so none can be kept.\n", fault.c_str());
    } else if (!usable) {
        // Why is said on stderr, in the game's one line.
        std::printf("No records: none can be kept in %s as it is.\n", printableQuoted(path).c_str());
    } else if (!anyRecords(records)) {
        std::printf("No records yet. They will be kept in %s.\n", printableQuoted(path).c_str());
    } else {
        std::printf("Records kept in %s:\n", printableQuoted(path).c_str());
        std::printf("  highest level reached  %lld\n", static_cast<long long>(records.highestLevel));
        std::printf("  longest rally          %lld hits\n", static_cast<long long>(records.longestRally));
        std::printf("  games played           %lld\n", static_cast<long long>(records.gamesPlayed));
        std::printf("  points won             %lld\n", static_cast<long long>(records.pointsWon));
    }
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}
