// A folder's set of output files, replaced all at once or not at all.
//
// A run writes its files into a private folder inside the target folder, where
// no one looks; only when every file is complete and on disk are they renamed
// over the folder's set, under an exclusive lock on the folder and with SIGINT,
// SIGTERM and SIGHUP held back, so that no other run's renames interleave and
// no signal falls between two renames. A rename that fails undoes the ones
// before it. A run that fails or is stopped by one of those signals therefore
// leaves the folder as it found it: no new file, no temporary, the previous set
// intact (and a folder it had to create is removed again).
//
// One set per process; the state lives here because the signal handler needs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Creates dir and any missing parents, and the private folder inside it, and
// takes over SIGINT, SIGTERM and SIGHUP (unless they are ignored) to clean up
// before the process dies of them. SIGPIPE and SIGXFSZ are ignored from here on,
// so that a failing write reports its reason instead of killing the run.
bool beginOutputSet(const std::string& dir, std::string& error);

// One complete file in the private folder, on disk before this returns. Files
// are committed in the order they are written.
bool writeOutputFile(const std::string& name, const std::uint8_t* bytes, std::size_t size, std::string& error);

// Puts the written files in place of the folder's set. On failure the folder is
// as it was and the private folder is gone; error says why. When a termination
// signal arrives before the set is in place, the set is undone and the process
// dies of the signal.
bool commitOutputSet(std::string& error);

// Removes the private folder and every folder beginOutputSet made.
void abandonOutputSet();
