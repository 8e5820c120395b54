// Where the player's files live in the page: one folder in the page's home,
// which the page keeps in the browser's storage (IndexedDB) and reads back
// before the game starts. No desktop conventions apply: the folder is the
// page's alone.
#include <cstdlib>
#include <string>

#include "platform/saved_files.h"
#include "platform/system.h"

std::string SavedFolder(SavedFile, std::string& fault)
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        fault = "the page has no home folder";
        return "";
    }
    return std::string(home) + "/varnocle";
}
