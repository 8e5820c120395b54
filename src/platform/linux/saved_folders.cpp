// Where the player's files live on Linux: the XDG base directories, settings
// in $XDG_CONFIG_HOME/varnocle (~/.config/varnocle), records and replays in
// $XDG_STATE_HOME/varnocle (~/.local/state/varnocle).
#include <cstdlib>
#include <string>

#include "platform/saved_files.h"
#include "platform/system.h"

namespace {

bool absolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

// The base directory of the XDG rules: the variable when it holds an absolute
// path (a relative one is to be ignored), else the default under HOME.
std::string SavedFolder(SavedFile file, std::string& fault)
{
    const bool settings = file == SavedFile::Settings;
    const char* variable = std::getenv(settings ? "XDG_CONFIG_HOME" : "XDG_STATE_HOME");
    std::string base;
    if (absolute(variable)) {
        base = withoutTrailingSlashes(variable);
    } else {
        const char* home = std::getenv("HOME");
        if (!absolute(home)) {
            fault = home == nullptr || home[0] == '\0' ? "HOME is not set" : "HOME is not an absolute path";
            return "";
        }
        base = withoutTrailingSlashes(home) + (settings ? "/.config" : "/.local/state");
    }
    if (base != "/") base += '/';
    return base + "varnocle";
}
