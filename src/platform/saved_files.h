// The player's files kept between runs, as far as the operating system is
// concerned: where they live, reading them, locking their folder, replacing
// them whole and moving a damaged one out of the way. What a file means, what
// counts as damaged, how two games' changes meet and what the player is told
// is the game's (app/kept_files.cpp), the same on every system.
//
// Settings live in $XDG_CONFIG_HOME/varnocle/settings (~/.config/varnocle/),
// records in $XDG_STATE_HOME/varnocle/records (~/.local/state/varnocle/); on
// Windows both in %APPDATA%\Varnocle\. None of this is for the frame loop:
// these calls wait on the disk.
//
// What these calls promise on every system: saved_files.cpp keeps the promises
// once, over the few system calls each system room gives (system.h).
// - Reading never waits for a lock and never blocks (a FIFO or a device
//   planted there is not waited on): files are only ever replaced whole, so a
//   reader sees the old file or the new one, never half of either.
// - Writing happens only under the folder's lock, taken by one thread of the
//   game at a time; every game that writes takes it, so each re-reads what the
//   last one wrote before it changes anything.
// - A write is whole or nothing: the new text goes to a temporary file beside
//   the one it replaces, is flushed to the disk and renamed over it, and the
//   rename itself is flushed.
// - A write keeps what the player set up: the replaced file's permission bits
//   (on Windows its read-only attribute), and a symbolic link stays a link: its
//   target is replaced, the temporary file beside the target. A link that
//   dangles or whose target cannot be reached is not written.
// - Faults are one line of text with every outside string (paths above all)
//   quoted by printableQuoted, and the system's own reason.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class SavedFile { Settings, Records };

// Larger files are not the game's: hand-edited settings are a few lines. The
// reader refuses anything larger, so the game never writes more.
inline constexpr std::size_t SAVED_FILE_LIMIT = 64 * 1024;

enum class SavedState {
    Missing,      // no file yet (nor, perhaps, its folder): nothing was ever saved
    Read,         // text holds the whole file
    Damaged,      // the file is there but cannot be taken as text: fault says why
    Unavailable,  // the file cannot be kept here at all: fault says why
};

struct SavedText {
    SavedState state = SavedState::Missing;
    std::string text;
    // Damaged: what is wrong with the file, to follow its name ("cannot be
    // read (Permission denied)", "larger than 64 KiB", "not a regular file",
    // "a folder stands in its place").
    // Unavailable: the whole fault, naming the one thing at fault: no HOME, a
    // folder on the way that is no folder or cannot be entered (named once,
    // whichever file is asked for), a link that dangles or leads out of reach.
    std::string fault;
};

// The file's path, or empty with the reason in fault when there is no place
// for it (neither the XDG variable nor HOME names an absolute folder; on
// Windows, no %APPDATA%).
std::string SavedFilePath(SavedFile file, std::string& fault);

// The whole file, without any lock: see SavedText. At most SAVED_FILE_LIMIT
// bytes are taken; a larger file is Damaged.
SavedText ReadSavedFile(SavedFile file);

// Makes the folder where it is missing and takes its lock, waiting a few
// seconds at most for another game (or program) to let it go. Then the calls
// below may be made, until UnlockSavedFile.
bool LockSavedFile(SavedFile file, std::string& fault);
void UnlockSavedFile(SavedFile file);

// Replaces the file by text, whole or not at all, as promised above. A name
// planted where the temporary file goes (a link, a leftover of a killed game)
// is removed, never followed.
bool WriteSavedFile(SavedFile file, const std::string& text, std::string& fault);

// Moves a damaged file out of the way, to "<name>.damaged" (or .damaged-2 to
// .damaged-9 when earlier ones are kept), never over another file. For a link
// to a regular file it is the target that moves, beside itself, and the next
// write under the same lock puts the new file where the target was, so the
// link stays. Anything else there (a link to a device, a FIFO, a folder) is
// moved itself. Gives the new path, or empty with the reason in fault.
std::string SetSavedFileAside(SavedFile file, std::string& fault);

// The replays live beside the records, in $XDG_STATE_HOME/varnocle/replays/
// (~/.local/state/varnocle/replays/; on Windows %APPDATA%\Varnocle\replays\),
// one file a run, named "*.replay", written by the game alone: the promises
// above hold for them but the player's links and permission bits, which the
// game's own files do not have.
inline constexpr std::string_view REPLAY_SUFFIX = ".replay";

// Whether a name in the folder is a replay's: it ends in REPLAY_SUFFIX and is
// not hidden (a temporary file or the lock).
bool IsReplayFileName(const std::string& name);

// The folder's path, or empty with the reason in fault.
std::string ReplayFolderPath(std::string& fault);

// Makes the replays' folder where it is missing and takes its lock, as
// LockSavedFile does: the calls below that change the folder need it.
bool LockReplayFolder(std::string& fault);
void UnlockReplayFolder();

// The names of the replays in the folder (none when it is missing).
std::vector<std::string> ReplayFileNames();

// Replaces the replay of that name by bytes, whole or not at all.
bool WriteReplayFile(const std::string& name, const std::string& bytes, std::string& fault);

// Removes the replay of that name.
bool RemoveReplayFile(const std::string& name, std::string& fault);

// Any file the player names, whole and without a lock, as ReadSavedFile reads
// one of the player's files (its faults included), at most limit bytes.
SavedText ReadWholeFile(const std::string& path, std::size_t limit);
