#include "platform/saved_files.h"

// What the player's files mean on every system alike; the rooms give the
// paths, the reads and the locks.

SavedText ReadSavedFile(SavedFile file)
{
    SavedText result;
    const std::string path = SavedFilePath(file, result.fault);
    if (path.empty()) {
        result.state = SavedState::Unavailable;
        return result;
    }
    return ReadWholeFile(path, SAVED_FILE_LIMIT);
}

bool IsReplayFileName(const std::string& name)
{
    return name.size() > REPLAY_SUFFIX.size() && name[0] != '.' && name.ends_with(REPLAY_SUFFIX);
}
