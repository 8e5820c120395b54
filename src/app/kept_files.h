// What the player's two files hold and how the game reads and writes them: the
// settings (full screen, sound muted, a controller's rumble) and the records
// (highest level, longest rally, games played, points won). The platform says
// where they live and writes them whole; this decides what a file means, what
// counts as damaged, what is kept of a damaged one, and how the changes of two
// games meet. These calls wait on the disk: they run at start-up, at exit and
// on the writer thread, never in a frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Settings {
    bool fullScreen = false;
    bool muted = false;
    // Lines of keys this game does not know, oldest first, kept as they were
    // when the file is written again (a newer game's settings survive an older
    // one).
    std::vector<std::string> otherLines;
    bool rumble = true;  // a controller's rumble
};

// Which settings a save changes; the file keeps what it says of the others,
// which may be another game's change.
struct SettingsChange {
    bool fullScreen = false;
    bool muted = false;
    bool rumble = false;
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
    Damaged,     // partly or wholly unreadable: defaults for what could not be read
    Unwritable,  // there is no keeping it this run: no place for it, or none that can be reached
};

// Who tells the player about a damaged file.
enum class DamageNote {
    LeftToRepair,  // said by the save that sets it aside and writes it anew, which follows at once
    SaidNow,       // said now; the file is left as it is for the game to repair when it next starts
};

// Reads the settings without waiting for any lock, defaults for what cannot be
// read. A fault is said in one line naming the file, and a key the game does
// not know is named once; neither file is changed.
Kept loadSettings(Settings& settings, DamageNote note);
Kept loadRecords(Records& records, DamageNote note);

// Under the folder's lock: reads the settings file again, sets it aside if it
// is damaged (in one line), changes only the keys in changed and writes it
// whole, so two games each keep their own change. With nothing changed, a
// file that is whole is left alone. Says once why not.
bool saveSettings(const Settings& settings, SettingsChange changed);

// Adds one game's news to the records file the same way: bests are the larger
// of file and news, the counts in news are added, and nothing goes below what
// this game has seen (bests' counts), even when the file was damaged. With no
// news it repairs a damaged file. On success merged holds what the file now
// says.
bool saveRecords(const Records& bests, std::int64_t newGames, std::int64_t newPoints, Records& merged);

// The files' texts, as the game writes them.
std::string settingsText(const Settings& settings);
std::string recordsText(const Records& records);

// "varnocle: " and the message on stderr as one line, each message once a run:
// a file that cannot be written is said once, not at every attempt. For the
// writer thread too.
void sayOnce(const std::string& message);
