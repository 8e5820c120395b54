#include "platform/saved_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "platform/quoted.h"

namespace {

// How long a game waits for another one's write before it gives up on saving
// this time; a write takes milliseconds.
constexpr auto LOCK_PATIENCE = std::chrono::seconds(5);

// The folders whose lock the game holds: settings, records, replays.
int lockedFolder[3] = {-1, -1, -1};
constexpr int REPLAYS = 2;

int slot(SavedFile file)
{
    return file == SavedFile::Settings ? 0 : 1;
}

const char* fileName(SavedFile file)
{
    return file == SavedFile::Settings ? "settings" : "records";
}

std::string reason(int error)
{
    return std::strerror(error);
}

bool absolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The base directory of the XDG rules: the variable when it holds an absolute
// path (a relative one is to be ignored), else the default under HOME.
std::string folderOf(SavedFile file, std::string& fault)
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

// Every missing folder on the way, private to the player as the XDG rules ask.
bool makeFolders(const std::string& folder, std::string& fault)
{
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string prefix = folder.substr(0, end);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            fault = "cannot make the folder " + printableQuoted(prefix) + ": " + reason(errno);
            return false;
        }
        if (end == std::string::npos) return true;
    }
}

bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            if (wrote == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// rename without replacing; where the filesystem cannot promise that, a
// look first is as good under the lock.
bool renameNoReplace(int folder, const char* from, const char* to)
{
    if (renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat status;
    if (fstatat(folder, to, &status, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return renameat(folder, from, folder, to) == 0;
}

// The replays beside the records.
std::string replayFolder(std::string& fault)
{
    const std::string folder = folderOf(SavedFile::Records, fault);
    return folder.empty() ? "" : folder + "/replays";
}

// Makes the folder where it is missing and takes its lock into held, waiting
// a few seconds at most for another game's write.
bool lockFolder(const std::string& folder, bool makeFolder, int& held, std::string& fault)
{
    if (makeFolder && !makeFolders(folder, fault)) return false;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int why = errno;
        if (!makeFolder && why == ENOENT) return true;
        fault = "cannot use the folder " + printableQuoted(folder) + ": " + reason(why);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + LOCK_PATIENCE;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        if (why == EINTR) continue;
        if (why == EWOULDBLOCK && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // Some network filesystems keep no locks: writing whole still holds.
        if (why == ENOLCK || why == EOPNOTSUPP || why == EINVAL) break;
        close(fd);
        fault = why == EWOULDBLOCK ? printableQuoted(folder) + " stays locked by another program"
                                   : "cannot lock " + printableQuoted(folder) + ": " + reason(why);
        return false;
    }
    held = fd;
    return true;
}

void unlockFolder(int& held)
{
    if (held < 0) return;
    flock(held, LOCK_UN);
    close(held);
    held = -1;
}

// Replaces name in the locked folder by bytes, whole or not at all: a
// temporary file beside it, synced, renamed over it, the folder synced.
bool writeWhole(int folder, const std::string& name, const std::string& path, const std::string& bytes,
                std::string& fault)
{
    const std::string temporary = "." + name + ".new";
    int fd = -1;
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
        fd = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Under the lock nobody else is writing it: whatever holds the name is
        // left from a killed game or planted, and goes.
        if (fd < 0 && errno == EEXIST && attempt == 0) unlinkat(folder, temporary.c_str(), 0);
    }
    bool written = fd >= 0 && writeAll(fd, bytes) && fsync(fd) == 0;
    int why = errno;
    if (fd >= 0 && close(fd) != 0 && written) {
        written = false;
        why = errno;
    }
    if (!written) {
        if (fd >= 0) unlinkat(folder, temporary.c_str(), 0);
        fault = "cannot write " + printableQuoted(path) + ": " + reason(why);
        return false;
    }
    if (renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        why = errno;
        unlinkat(folder, temporary.c_str(), 0);
        fault = "cannot put " + printableQuoted(path) + " in place: " + reason(why);
        return false;
    }
    // The rename itself on disk; some filesystems cannot sync a folder (EINVAL).
    if (fsync(folder) != 0 && errno != EINVAL) {
        fault = "cannot write " + printableQuoted(path) + ": " + reason(errno);
        return false;
    }
    return true;
}

// The whole file at path, at most limit bytes. Opening never blocks (a FIFO
// planted there is not waited on).
SavedText readBounded(const std::string& path, std::size_t limit, const std::string& tooLarge)
{
    SavedText result;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int why = errno;
        if (why == ENOENT) {
            result.state = SavedState::Missing;
        } else if (why == ENOTDIR) {
            result.state = SavedState::Unavailable;
            result.fault = "cannot use " + printableQuoted(path) + ": " + reason(why);
        } else {
            result.state = SavedState::Damaged;
            result.fault = "cannot be read (" + reason(why) + ")";
        }
        return result;
    }
    result.state = SavedState::Damaged;
    struct stat status;
    if (fstat(fd, &status) != 0) {
        result.fault = "cannot be read (" + reason(errno) + ")";
    } else if (S_ISDIR(status.st_mode)) {
        result.fault = "a folder stands in its place";
    } else if (!S_ISREG(status.st_mode)) {
        result.fault = "not a regular file";
    } else if (static_cast<std::size_t>(status.st_size) > limit) {
        result.fault = tooLarge;
    } else {
        // One byte past the limit tells a file that grew meanwhile.
        result.text.resize(static_cast<std::size_t>(status.st_size) + 1);
        std::size_t size = 0;
        for (;;) {
            if (size == result.text.size() && size <= limit) result.text.resize(std::min(limit + 1, 2 * size));
            const ssize_t got = read(fd, result.text.data() + size, result.text.size() - size);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                result.fault = "cannot be read (" + reason(errno) + ")";
                break;
            }
            size += static_cast<std::size_t>(got);
            if (got == 0 || size > limit) break;
        }
        result.text.resize(size);
        if (result.fault.empty() && size > limit) result.fault = tooLarge;
        if (result.fault.empty()) result.state = SavedState::Read;
    }
    if (result.state != SavedState::Read) result.text.clear();
    close(fd);
    return result;
}

}  // namespace

std::string SavedFilePath(SavedFile file, std::string& fault)
{
    const std::string folder = folderOf(file, fault);
    return folder.empty() ? "" : folder + "/" + fileName(file);
}

bool LockSavedFile(SavedFile file, bool makeFolder, std::string& fault)
{
    UnlockSavedFile(file);
    const std::string folder = folderOf(file, fault);
    return !folder.empty() && lockFolder(folder, makeFolder, lockedFolder[slot(file)], fault);
}

void UnlockSavedFile(SavedFile file)
{
    unlockFolder(lockedFolder[slot(file)]);
}

SavedText ReadSavedFile(SavedFile file)
{
    SavedText result;
    const std::string path = SavedFilePath(file, result.fault);
    if (path.empty()) {
        result.state = SavedState::Unavailable;
        return result;
    }
    return readBounded(path, SAVED_FILE_LIMIT, "larger than 64 KiB");
}

bool WriteSavedFile(SavedFile file, const std::string& text, std::string& fault)
{
    const int folder = lockedFolder[slot(file)];
    const std::string path = SavedFilePath(file, fault);
    if (folder < 0 || path.empty()) {
        if (fault.empty()) fault = "cannot write " + printableQuoted(path) + ": its folder is not locked";
        return false;
    }
    return writeWhole(folder, fileName(file), path, text, fault);
}

std::string SetSavedFileAside(SavedFile file, std::string& fault)
{
    const int folder = lockedFolder[slot(file)];
    const std::string path = SavedFilePath(file, fault);
    if (folder < 0 || path.empty()) {
        if (fault.empty()) fault = "its folder is not locked";
        return "";
    }
    const std::string name = fileName(file);
    for (int number = 1; number <= 9; ++number) {
        std::string aside = name + ".damaged";
        if (number > 1) aside += '-' + std::to_string(number);
        if (renameNoReplace(folder, name.c_str(), aside.c_str())) {
            fsync(folder);
            return path + aside.substr(name.size());
        }
        if (errno != EEXIST && errno != ENOTEMPTY) {
            fault = reason(errno);
            return "";
        }
    }
    fault = "nine damaged copies are kept already";
    return "";
}

void SayOnce(const std::string& message)
{
    // Never destroyed: the writer thread may still say something while a
    // fatal error ends the game.
    static auto& guard = *new std::mutex;
    static auto& said = *new std::set<std::string>;
    const std::lock_guard<std::mutex> hold(guard);
    if (!said.insert(message).second) return;
    std::fprintf(stderr, "varnocle: %s\n", message.c_str());
    std::fflush(stderr);
}

std::string ReplayFolderPath(std::string& fault)
{
    return replayFolder(fault);
}

bool LockReplayFolder(bool makeFolder, std::string& fault)
{
    UnlockReplayFolder();
    const std::string folder = replayFolder(fault);
    return !folder.empty() && lockFolder(folder, makeFolder, lockedFolder[REPLAYS], fault);
}

void UnlockReplayFolder()
{
    unlockFolder(lockedFolder[REPLAYS]);
}

std::vector<std::string> ReplayFileNames()
{
    std::vector<std::string> names;
    std::string fault;
    const std::string folder = replayFolder(fault);
    DIR* listing = folder.empty() ? nullptr : opendir(folder.c_str());
    if (listing == nullptr) return names;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() > REPLAY_SUFFIX.size() && name[0] != '.' &&
            name.compare(name.size() - REPLAY_SUFFIX.size(), REPLAY_SUFFIX.size(), REPLAY_SUFFIX) == 0)
            names.push_back(name);
    }
    closedir(listing);
    return names;
}

bool WriteReplayFile(const std::string& name, const std::string& bytes, std::string& fault)
{
    const int folder = lockedFolder[REPLAYS];
    const std::string path = replayFolder(fault) + "/" + name;
    if (folder < 0) {
        fault = "cannot write " + printableQuoted(path) + ": its folder is not locked";
        return false;
    }
    return writeWhole(folder, name, path, bytes, fault);
}

bool RemoveReplayFile(const std::string& name, std::string& fault)
{
    const int folder = lockedFolder[REPLAYS];
    if (folder >= 0 && unlinkat(folder, name.c_str(), 0) == 0) return true;
    fault = "cannot remove " + printableQuoted(replayFolder(fault) + "/" + name) + ": " +
            (folder < 0 ? std::string("its folder is not locked") : reason(errno));
    return false;
}

SavedText ReadWholeFile(const std::string& path, std::size_t limit, const std::string& tooLarge)
{
    return readBounded(path, limit, tooLarge);
}
