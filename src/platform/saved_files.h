// The player's files kept between runs: where they live, and reading and
// writing them so that a full disk, a killed game or two games at once never
// leave a file half-written or lose what was there.
//
// Settings live in $XDG_CONFIG_HOME/varnocle/settings (~/.config/varnocle/),
// records in $XDG_STATE_HOME/varnocle/records (~/.local/state/varnocle/).
// A file is replaced whole: the new text goes to a temporary file in the same
// folder, which is synced and renamed over the old one, and the folder is
// synced. Every read-and-write goes under an exclusive flock on the folder.
// None of this is for the frame loop: these calls wait on the disk.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class SavedFile { Settings, Records };

// Larger files are not the game's: hand-edited settings are a few lines.
inline constexpr std::size_t SAVED_FILE_LIMIT = 64 * 1024;

enum class SavedState {
    Missing,      // no file yet: nothing was ever saved
    Read,         // text holds the whole file
    Damaged,      // the file is there but is no text of ours: fault says why
    Unavailable,  // no place for the file (no HOME, a folder in the way): fault says why
};

struct SavedText {
    SavedState state = SavedState::Missing;
    std::string text;
    std::string fault;
};

// The file's path, or empty with the reason in fault when there is no place
// for it (neither the XDG variable nor HOME names an absolute folder).
std::string SavedFilePath(SavedFile file, std::string& fault);

// Takes the folder's lock, waiting a few seconds at most for another game to
// finish its write. makeFolder makes the folder first where it is missing;
// without it, a missing folder is no fault and nothing is locked. One thread
// at a time per file.
bool LockSavedFile(SavedFile file, bool makeFolder, std::string& fault);
void UnlockSavedFile(SavedFile file);

// The whole file, read with a bound: larger than SAVED_FILE_LIMIT, not a
// regular file or unreadable is Damaged. Opening never blocks (a FIFO planted
// there is not waited on).
SavedText ReadSavedFile(SavedFile file);

// Replaces the file by text, whole or not at all. Needs the lock. The
// temporary file is made with O_EXCL and O_NOFOLLOW: a name planted there
// (a symlink, a leftover of a killed game) is removed, never followed.
bool WriteSavedFile(SavedFile file, const std::string& text, std::string& fault);

// Moves a damaged file out of the way, to "<name>.damaged" (or .damaged-2 to
// .damaged-9 when earlier ones are kept), never over another file. Needs the
// lock. Gives the new path, or empty with the reason in fault.
std::string SetSavedFileAside(SavedFile file, std::string& fault);

// The replays live beside the records, in $XDG_STATE_HOME/varnocle/replays/
// (~/.local/state/varnocle/replays/), one file each, named "*.replay".
inline constexpr std::string_view REPLAY_SUFFIX = ".replay";

// The folder's path, or empty with the reason in fault.
std::string ReplayFolderPath(std::string& fault);

// Takes the replays' folder's lock as LockSavedFile does a file's: while it
// is held the calls below may change the folder.
bool LockReplayFolder(bool makeFolder, std::string& fault);
void UnlockReplayFolder();

// The names of the replays in the folder (none when it is missing).
std::vector<std::string> ReplayFileNames();

// Replaces the replay of that name by bytes, whole or not at all, as
// WriteSavedFile does. Needs the lock.
bool WriteReplayFile(const std::string& name, const std::string& bytes, std::string& fault);

// Removes the replay of that name. Needs the lock.
bool RemoveReplayFile(const std::string& name, std::string& fault);

// Any file the player names, whole, with the bound and the faults of
// ReadSavedFile (tooLarge says a file larger than limit).
SavedText ReadWholeFile(const std::string& path, std::size_t limit, const std::string& tooLarge);

// "varnocle: " and the message on stderr as one line, each message once a run:
// a file that cannot be written is said once, not at every attempt.
void SayOnce(const std::string& message);
