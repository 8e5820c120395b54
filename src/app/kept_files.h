// What the player's two files hold and how the game reads and writes them: the
// settings (full screen, sound muted, a controller's rumble) and the records (highest level, longest
// rally, games played, points won). The platform says where they live and
// writes them whole; this decides what a file means, what counts as damaged,
// and how the records of two games meet. These calls wait on the disk: they
// run at start-up, at exit and on the writer thread, never in a frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Settings {
    bool fullScreen = false;
    bool muted = false;
    // Lines of keys this game does not know, kept as they were when the file
    // is written again (a newer game's settings survive an older one).
    std::vector<std::string> otherLines;
    bool rumble = true;  // a controller's rumble; off only by editing the file
};

struct Records {
    std::int64_t highestLevel = 0;
    std::int64_t longestRally = 0;  // paddle hits from a serve to the point
    std::int64_t gamesPlayed = 0;   // games with at least one point played
    std::int64_t pointsWon = 0;     // the player's points
    std::vector<std::string> otherLines;
};

inline bool anyRecords(const Records& records)
{
    return records.highestLevel > 0 || records.longestRally > 0 || records.gamesPlayed > 0 || records.pointsWon > 0;
}

// How a look at a file went.
enum class Kept {
    Read,        // read whole (or missing: nothing kept yet)
    Repaired,    // partly damaged: defaults for what could not be read, the file set aside
    Unwritable,  // must not be written this run: no place for it, or damaged and not set aside
};

// Reads the settings, defaults for what cannot be read. Faults are said in one
// line naming the file; with setAside a damaged file is moved out of the way
// (settings.damaged), else the file is left untouched.
Kept loadSettings(Settings& settings, bool setAside);
Kept loadRecords(Records& records, bool setAside);

// Writes the settings whole; says once why not.
bool saveSettings(const Settings& settings);

// Adds one game's news to the records file under the folder's lock, so two
// games at once lose nothing of each other: bests are the larger of file and
// news, the counts in news are added. On success merged holds what the file
// now says.
bool saveRecords(const Records& bests, std::int64_t newGames, std::int64_t newPoints, Records& merged);

// The files' texts, as the game writes them.
std::string settingsText(const Settings& settings);
std::string recordsText(const Records& records);
