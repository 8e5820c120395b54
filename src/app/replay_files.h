// The replays the game keeps of its runs, beside the records (replays/ in the
// records' folder), and any replay file the player names: reading one,
// writing this run's as it goes, keeping the last runs and the record run,
// and listing them. Writing and keeping wait on the disk: they run on the
// writer thread of the player's files, never in a frame.
#pragma once

#include <string>
#include <vector>

#include "game/replay_tape.h"

// The newest runs kept; older ones go, except the run with the highest level.
inline constexpr int REPLAYS_KEPT = 10;

// Reads a replay file the player named. On failure, false, and fault is the
// line to say, naming the file and what is wrong with it.
bool readReplayFile(const std::string& path, Replay& replay, std::string& fault);

// Writes this run's replay whole (a checkpoint, or the last one) under the
// name the run took at its first write: name is empty until then, and set
// here. Then removes the oldest runs beyond REPLAYS_KEPT, keeping the one that
// reached the highest level (the earliest of equals) until a run goes higher.
// A fault is said once, and the game plays on.
bool keepReplay(const Replay& replay, std::string& name);

// A kept replay as the pause menu lists it.
struct ListedReplay {
    std::string path;  // for readReplayFile
    std::string name;
    bool readable = false;
    std::string fault;    // why not, when not readable
    Replay header;        // the header alone: no tape
    bool record = false;  // the run that reached the highest level
};

// The kept replays, newest first, those that cannot be read after them. Reads
// every file's header, so it waits on the disk: for a paused game, once as the
// player opens the list. Empty, with fault saying why, where there is no folder.
std::vector<ListedReplay> listKeptReplays(std::string& fault);

// varnocle --replays: the kept replays, oldest first, with their date, frames,
// highest level, longest rally and file name, on stdout, without a display.
// Changes no file. Returns the exit status.
int printReplays();
