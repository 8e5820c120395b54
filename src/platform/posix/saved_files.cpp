#include "platform/saved_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/quoted.h"

namespace {

// How long a game waits for another one's write before it gives up on saving
// this time; a write takes milliseconds.
constexpr auto LOCK_PATIENCE = std::chrono::seconds(5);

// A file the game makes without one to follow: readable by all, as files in
// the home folder usually are.
constexpr mode_t NEW_FILE_MODE = 0644;

// What a writer holds between LockSavedFile and UnlockSavedFile.
struct Held {
    int folder = -1;
    // A link's target set aside under this lock: the write puts the new file
    // there, where the link still points.
    std::string asideTarget;
    // The permission bits of the regular file set aside, for the one that
    // takes its place.
    mode_t asideMode = 0;
    bool asideModeKnown = false;
};
Held held[2];

Held& heldFor(SavedFile file)
{
    return held[file == SavedFile::Settings ? 0 : 1];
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

// Why a file in folder cannot be reached, naming the one folder at fault: the
// first on the way down that is no folder, or that cannot be entered.
std::string unusableFolder(const std::string& folder, int why)
{
    std::string reached = "/";
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string prefix = folder.substr(0, end);
        struct stat status;
        if (stat(prefix.c_str(), &status) != 0) {
            const int error = errno;
            // Only a folder that cannot be entered hides what is in it.
            if (error == EACCES) return "cannot use the folder " + printableQuoted(reached) + ": " + reason(error);
            return "cannot use the folder " + printableQuoted(prefix) + ": " + reason(error);
        }
        if (!S_ISDIR(status.st_mode)) return printableQuoted(prefix) + " is not a folder";
        reached = prefix;
        if (end == std::string::npos) break;
    }
    return "cannot use the folder " + printableQuoted(folder) + ": " + reason(why);
}

std::string linkText(const std::string& path)
{
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    return length < 0 ? std::string("?") : std::string(target, static_cast<std::size_t>(length));
}

// A link whose target cannot be opened, why is the reason.
std::string linkOutOfReach(const std::string& path, int why)
{
    const std::string start = printableQuoted(path) + " is a link to " + printableQuoted(linkText(path));
    if (why == ENOENT) return start + ", which does not exist";
    return start + ", which cannot be reached (" + reason(why) + ")";
}

bool isLink(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// The regular file a link at path leads to, by its real path; empty with the
// reason in fault when it leads to nothing, or to something else.
std::string regularTarget(const std::string& path, std::string& fault)
{
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        fault = linkOutOfReach(path, errno);
        return "";
    }
    std::string target = real;
    std::free(real);
    struct stat status;
    if (stat(target.c_str(), &status) != 0) {
        fault = linkOutOfReach(path, errno);
        return "";
    }
    if (!S_ISREG(status.st_mode)) {
        fault = printableQuoted(path) + " is a link to " + printableQuoted(target) + ", which is not a file";
        return "";
    }
    return target;
}

std::string folderPart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string namePart(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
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
#ifdef RENAME_NOREPLACE
    // Linux's own call; a C library without it (the browser's) takes the look.
    if (renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    struct stat status;
    if (fstatat(folder, to, &status, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return renameat(folder, from, folder, to) == 0;
}

// Makes the temporary file for name in folder. In the game's own folder it has
// a name of its own, and whatever holds that name under the lock is left from
// a killed game or planted, and goes. Beside a link's target, in a folder that
// is the player's, nothing is removed: each write takes a fresh name.
int makeTemporary(int folder, const std::string& name, bool ownFolder, std::string& temporary)
{
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    if (ownFolder) {
        temporary = "." + name + ".new";
        int fd = openat(folder, temporary.c_str(), flags, NEW_FILE_MODE);
        if (fd < 0 && errno == EEXIST) {
            unlinkat(folder, temporary.c_str(), 0);
            fd = openat(folder, temporary.c_str(), flags, NEW_FILE_MODE);
        }
        return fd;
    }
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = "." + name + ".varnocle-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
        const int fd = openat(folder, temporary.c_str(), flags, NEW_FILE_MODE);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Makes the folder where it is missing and takes its lock into lockedFolder,
// waiting LOCK_PATIENCE at most for another game's write.
bool lockFolder(const std::string& folder, int& lockedFolder, std::string& fault)
{
    if (!makeFolders(folder, fault)) return false;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        fault = "cannot use the folder " + printableQuoted(folder) + ": " + reason(errno);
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
    lockedFolder = fd;
    return true;
}

// "64 KiB", "64 MiB": a limit as the player reads it.
std::string sizeText(std::size_t bytes)
{
    return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes >> 10) + " KiB";
}

// The whole file at path, at most limit bytes; see SavedText.
SavedText readWhole(const std::string& path, std::size_t limit)
{
    SavedText result;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int why = errno;
        struct stat status;
        if (lstat(path.c_str(), &status) != 0) {
            const int lookWhy = errno;
            // No file, or no folder yet: nothing kept so far.
            if (lookWhy == ENOENT) return result;
            result.state = SavedState::Unavailable;
            result.fault = unusableFolder(folderPart(path), lookWhy);
        } else if (S_ISLNK(status.st_mode) && stat(path.c_str(), &status) != 0) {
            result.state = SavedState::Unavailable;
            result.fault = linkOutOfReach(path, errno);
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
        result.fault = "larger than " + sizeText(limit);
    } else {
        // One byte past the limit tells a file that grew meanwhile; room for
        // it grows as it comes, so a small file never takes the limit's memory.
        result.text.resize(std::min(limit, static_cast<std::size_t>(status.st_size)) + 1);
        std::size_t size = 0;
        for (;;) {
            if (size == result.text.size()) result.text.resize(std::min(limit + 1, 2 * size));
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
        if (result.fault.empty() && size > limit) result.fault = "larger than " + sizeText(limit);
        if (result.fault.empty()) result.state = SavedState::Read;
    }
    if (result.state != SavedState::Read) result.text.clear();
    close(fd);
    return result;
}

// Replaces name in folder by text, whole or not at all: a temporary file beside
// it, with the given permission bits where keepMode says so, synced, renamed
// over it, and the rename synced. target is the path faults name.
bool replaceWhole(int folder, const std::string& name, const std::string& target, const std::string& text,
                  bool ownFolder, bool keepMode, mode_t mode, std::string& fault)
{
    std::string temporary;
    const int fd = makeTemporary(folder, name, ownFolder, temporary);
    bool written = fd >= 0 && (!keepMode || fchmod(fd, mode) == 0) && writeAll(fd, text) && fsync(fd) == 0;
    int why = errno;
    if (fd >= 0 && close(fd) != 0 && written) {
        written = false;
        why = errno;
    }
    bool done = false;
    if (!written) {
        if (fd >= 0) unlinkat(folder, temporary.c_str(), 0);
        fault = "cannot write " + printableQuoted(target) + ": " + reason(why);
    } else if (renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        why = errno;
        unlinkat(folder, temporary.c_str(), 0);
        fault = "cannot put " + printableQuoted(target) + " in place: " + reason(why);
    } else if (fsync(folder) != 0 && errno != EINVAL) {
        // The rename itself on disk; some filesystems cannot sync a folder (EINVAL).
        fault = "cannot write " + printableQuoted(target) + ": " + reason(errno);
    } else {
        done = true;
    }
    return done;
}

// The replays, beside the records.
std::string replayFolder(std::string& fault)
{
    const std::string folder = folderOf(SavedFile::Records, fault);
    return folder.empty() ? "" : folder + "/replays";
}

int replayLock = -1;

}  // namespace

std::string SavedFilePath(SavedFile file, std::string& fault)
{
    const std::string folder = folderOf(file, fault);
    return folder.empty() ? "" : folder + "/" + fileName(file);
}

bool LockSavedFile(SavedFile file, std::string& fault)
{
    UnlockSavedFile(file);
    const std::string folder = folderOf(file, fault);
    return !folder.empty() && lockFolder(folder, heldFor(file).folder, fault);
}

void UnlockSavedFile(SavedFile file)
{
    Held& lock = heldFor(file);
    if (lock.folder >= 0) {
        flock(lock.folder, LOCK_UN);
        close(lock.folder);
    }
    lock = Held{};
}

bool WriteSavedFile(SavedFile file, const std::string& text, std::string& fault)
{
    const Held& lock = heldFor(file);
    const std::string path = SavedFilePath(file, fault);
    if (lock.folder < 0 || path.empty()) {
        if (fault.empty()) fault = "cannot write " + printableQuoted(path) + ": its folder is not locked";
        return false;
    }
    // Where the new file goes: in place of the file, or of a link's target.
    std::string target = path;
    const bool link = isLink(path);
    if (link) {
        target = lock.asideTarget.empty() ? regularTarget(path, fault) : lock.asideTarget;
        if (target.empty()) return false;
    }
    const std::string name = namePart(target);
    int folder = lock.folder;
    if (link) {
        folder = open(folderPart(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) {
            fault = linkOutOfReach(path, errno);
            return false;
        }
    }

    // The permission bits the player gave the file it replaces.
    struct stat status;
    bool keepMode = lock.asideModeKnown;
    mode_t mode = lock.asideMode;
    if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)) {
        keepMode = true;
        mode = status.st_mode & 07777;
    }
    const bool done = replaceWhole(folder, name, target, text, !link, keepMode, mode, fault);
    if (link) close(folder);
    return done;
}

std::string SetSavedFileAside(SavedFile file, std::string& fault)
{
    Held& lock = heldFor(file);
    const std::string path = SavedFilePath(file, fault);
    if (lock.folder < 0 || path.empty()) {
        if (fault.empty()) fault = "its folder is not locked";
        return "";
    }
    // The player's own file moves, even where a link leads to it; anything
    // else that stands there moves itself.
    std::string moved = path;
    std::string ignored;
    if (isLink(path)) {
        const std::string target = regularTarget(path, ignored);
        if (!target.empty()) moved = target;
    }
    const std::string name = namePart(moved);
    int folder = lock.folder;
    if (moved != path) {
        folder = open(folderPart(moved).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) {
            fault = reason(errno);
            return "";
        }
    }
    struct stat status;
    const bool regular = fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
    std::string aside;
    for (int number = 1; number <= 9 && aside.empty(); ++number) {
        std::string candidate = name + ".damaged";
        if (number > 1) candidate += '-' + std::to_string(number);
        if (renameNoReplace(folder, name.c_str(), candidate.c_str())) {
            fsync(folder);
            aside = moved + candidate.substr(name.size());
        } else if (errno != EEXIST && errno != ENOTEMPTY) {
            fault = reason(errno);
            break;
        }
    }
    if (aside.empty() && fault.empty()) fault = "nine damaged copies are kept already";
    if (!aside.empty()) {
        if (moved != path) lock.asideTarget = moved;
        lock.asideModeKnown = regular;
        lock.asideMode = regular ? status.st_mode & 07777 : 0;
    }
    if (moved != path) close(folder);
    return aside;
}

std::string ReplayFolderPath(std::string& fault)
{
    return replayFolder(fault);
}

bool LockReplayFolder(std::string& fault)
{
    UnlockReplayFolder();
    const std::string folder = replayFolder(fault);
    return !folder.empty() && lockFolder(folder, replayLock, fault);
}

void UnlockReplayFolder()
{
    if (replayLock < 0) return;
    flock(replayLock, LOCK_UN);
    close(replayLock);
    replayLock = -1;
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
        if (IsReplayFileName(name)) names.push_back(name);
    }
    closedir(listing);
    return names;
}

bool WriteReplayFile(const std::string& name, const std::string& bytes, std::string& fault)
{
    const std::string path = replayFolder(fault) + "/" + name;
    if (replayLock < 0) {
        fault = "cannot write " + printableQuoted(path) + ": its folder is not locked";
        return false;
    }
    return replaceWhole(replayLock, name, path, bytes, true, false, 0, fault);
}

bool RemoveReplayFile(const std::string& name, std::string& fault)
{
    if (replayLock >= 0 && unlinkat(replayLock, name.c_str(), 0) == 0) return true;
    fault = "cannot remove " + printableQuoted(replayFolder(fault) + "/" + name) + ": " +
            (replayLock < 0 ? std::string("its folder is not locked") : reason(errno));
    return false;
}

SavedText ReadWholeFile(const std::string& path, std::size_t limit)
{
    return readWhole(path, limit);
}
