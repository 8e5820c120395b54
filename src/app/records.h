// The player's records as the game is played, worked out by looking at the
// game's state after each frame and never changing it: the highest level, the
// longest rally (paddle hits from a serve to its point, which the game's own
// rally counter does not give: it wraps at 256 and restarts at a level-up or a
// collected bonus), games played and points won.
#pragma once

#include <cstdint>

#include "app/kept_files.h"

// Starts looking from the game's state now, with the records kept so far.
void startRecordsWatch(const Records& kept);

// The same for a replay played back: from no records, and with no line shown
// (the replay's picture stays as it was), only to tell this run's bests.
void startReplayRecordsWatch();

// After each frame. True when the records are worth saving now: a new highest
// level, a game lost, or the game just paused with news not yet saved.
bool watchFrameForRecords();

// Around a replay watched in the middle of a run: the run's watch is set
// aside whole (a replay's frames are no play of the player's) and taken back
// as it was.
void setRecordsWatchAside();
void takeRecordsWatchBack();

// This run's news for a save: the bests (kept ones included) and the games
// and points not handed over before, which then count as handed over.
struct RecordsNews {
    Records bests;
    std::int64_t newGames = 0;
    std::int64_t newPoints = 0;
};
RecordsNews takeRecordsNews();
bool recordsNewsWaiting();

// This run's own highest level and longest rally so far, the kept records
// aside: what its replay is listed with.
Records runBests();

// The records as they stand: the kept ones with this run's taken in.
Records shownRecords();

// The line the paused game shows under the score: the best level and the
// longest rally, or "" while there is no record to show.
const char* recordsLine();

// varnocle --records: what is kept, on stdout, without a display. Changes no
// file. Returns the exit status.
int printRecords();
