// The calls under the player's files on any POSIX system: flock on the folder,
// openat and renameat inside it, fsync of the file and of the rename. Where
// the files live is each system's own (linux/saved_folders.cpp).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/quoted.h"
#include "platform/system.h"

namespace {

// A file the game makes without one to follow: readable by all, as files in
// the home folder usually are.
constexpr mode_t NEW_FILE_MODE = 0644;

using Kind = SystemFault::Kind;

SystemFault faultOf(int error)
{
    SystemFault fault;
    fault.reason = std::strerror(error);
    if (error == ENOENT) fault.kind = Kind::Missing;
    if (error == EEXIST || error == ENOTEMPTY) fault.kind = Kind::Exists;
    if (error == ENOTDIR) fault.kind = Kind::NotFolder;
    if (error == EWOULDBLOCK) fault.kind = Kind::Busy;
    return fault;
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

int fd(SystemHandle handle)
{
    return static_cast<int>(handle);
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
            if (error == EACCES)
                return "cannot use the folder " + printableQuoted(reached) + ": " + std::strerror(error);
            return "cannot use the folder " + printableQuoted(prefix) + ": " + std::strerror(error);
        }
        if (!S_ISDIR(status.st_mode)) return printableQuoted(prefix) + " is not a folder";
        reached = prefix;
        if (end == std::string::npos) break;
    }
    return "cannot use the folder " + printableQuoted(folder) + ": " + std::strerror(why);
}

bool writeAll(int file, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(file, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            if (wrote == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// Makes the temporary file for name in folder: see ReplaceFile.
int makeTemporary(int folder, const std::string& name, bool ownFolder, std::string& temporary)
{
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    if (ownFolder) {
        temporary = "." + name + ".new";
        int file = openat(folder, temporary.c_str(), flags, NEW_FILE_MODE);
        if (file < 0 && errno == EEXIST) {
            unlinkat(folder, temporary.c_str(), 0);
            file = openat(folder, temporary.c_str(), flags, NEW_FILE_MODE);
        }
        return file;
    }
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = "." + name + ".varnocle-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
        const int file = openat(folder, temporary.c_str(), flags, NEW_FILE_MODE);
        if (file >= 0 || errno != EEXIST) return file;
    }
    return -1;
}

int openFolder(const std::string& folder)
{
    return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

char PathSeparator()
{
    return '/';
}

// Every missing folder on the way, private to the player (as the XDG rules ask
// on Linux, and right for a home folder anywhere).
bool MakeFolders(const std::string& path, std::string& at, SystemFault& why)
{
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string prefix = path.substr(0, end);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            why = faultOf(errno);
            // Told as the system tells it, whatever stands there.
            why.kind = Kind::Other;
            at = prefix;
            return false;
        }
        if (end == std::string::npos) return true;
    }
}

PathLook LookAtPath(const std::string& path, std::string& fault)
{
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) {
        const int why = errno;
        // No file, or no folder yet: nothing kept so far.
        if (why == ENOENT) return PathLook::Nothing;
        fault = unusableFolder(folderPart(path), why);
        return PathLook::Unreachable;
    }
    if (S_ISLNK(status.st_mode)) return PathLook::Link;
    if (S_ISDIR(status.st_mode)) return PathLook::Directory;
    return PathLook::Something;
}

std::string LinkText(const std::string& path)
{
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    return length < 0 ? std::string("?") : std::string(target, static_cast<std::size_t>(length));
}

std::string LinkEnd(const std::string& path, bool& regular, SystemFault& why)
{
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        why = faultOf(errno);
        return "";
    }
    std::string target = real;
    std::free(real);
    struct stat status;
    if (stat(target.c_str(), &status) != 0) {
        why = faultOf(errno);
        return "";
    }
    regular = S_ISREG(status.st_mode);
    return target;
}

KeptAttributes FileAttributes(const std::string& path)
{
    struct stat status;
    KeptAttributes attributes;
    if (lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        attributes.known = true;
        attributes.bits = status.st_mode & 07777;
    }
    return attributes;
}

bool OpenFolderLock(const std::string& folder, SystemHandle& lock, SystemFault& why)
{
    const int opened = openFolder(folder);
    if (opened < 0) {
        why = faultOf(errno);
        return false;
    }
    lock = opened;
    return true;
}

// Each file has a folder of its own here: the slot tells nothing.
bool TakeFolderLock(SystemHandle lock, unsigned, SystemFault& why)
{
    for (;;) {
        if (flock(fd(lock), LOCK_EX | LOCK_NB) == 0) return true;
        const int error = errno;
        if (error == EINTR) continue;
        // Some network filesystems keep no locks: writing whole still holds.
        if (error == ENOLCK || error == EOPNOTSUPP || error == EINVAL) return true;
        why = faultOf(error);
        return false;
    }
}

void ReleaseFolderLock(SystemHandle lock, unsigned)
{
    flock(fd(lock), LOCK_UN);
    close(fd(lock));
}

SystemHandle OpenToRead(const std::string& path, SystemFault& why)
{
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file < 0) why = faultOf(errno);
    return file < 0 ? NO_SYSTEM_HANDLE : file;
}

OpenKind OpenFileKind(SystemHandle file, std::uint64_t& size, SystemFault& why)
{
    struct stat status;
    if (fstat(fd(file), &status) != 0) {
        why = faultOf(errno);
        return OpenKind::Failed;
    }
    if (S_ISDIR(status.st_mode)) return OpenKind::Directory;
    if (!S_ISREG(status.st_mode)) return OpenKind::Other;
    size = static_cast<std::uint64_t>(status.st_size);
    return OpenKind::Regular;
}

long long ReadSome(SystemHandle file, char* into, std::size_t room, SystemFault& why)
{
    for (;;) {
        const ssize_t got = read(fd(file), into, room);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) why = faultOf(errno);
        return got;
    }
}

void CloseFile(SystemHandle file)
{
    close(fd(file));
}

Replaced ReplaceFile(const std::string& path, const std::string& bytes, bool ownFolder, KeptAttributes attributes,
                     SystemFault& why)
{
    const int folder = openFolder(folderPart(path));
    if (folder < 0) {
        why = faultOf(errno);
        return Replaced::NotWritten;
    }
    const std::string name = namePart(path);
    std::string temporary;
    const int file = makeTemporary(folder, name, ownFolder, temporary);
    bool written = file >= 0 && (!attributes.known || fchmod(file, static_cast<mode_t>(attributes.bits)) == 0) &&
                   writeAll(file, bytes) && fsync(file) == 0;
    int error = errno;
    if (file >= 0 && close(file) != 0 && written) {
        written = false;
        error = errno;
    }
    Replaced done = Replaced::Done;
    if (!written) {
        if (file >= 0) unlinkat(folder, temporary.c_str(), 0);
        done = Replaced::NotWritten;
    } else if (renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        error = errno;
        unlinkat(folder, temporary.c_str(), 0);
        done = Replaced::NotPlaced;
    } else if (fsync(folder) != 0 && errno != EINVAL) {
        // The rename itself on disk; some filesystems cannot sync a folder (EINVAL).
        error = errno;
        done = Replaced::NotWritten;
    }
    close(folder);
    if (done != Replaced::Done) why = faultOf(error);
    return done;
}

// Where the system or the filesystem cannot promise not to replace (renameat2
// is Linux's), a look first is as good under the lock.
bool RenameWithoutReplacing(const std::string& from, const std::string& to, SystemFault& why)
{
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    bool renamed = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
#else
    bool renamed = false;
    errno = ENOSYS;
#endif
    if (!renamed && (errno == EINVAL || errno == ENOSYS)) {
        struct stat status;
        if (lstat(to.c_str(), &status) == 0)
            errno = EEXIST;
        else
            renamed = std::rename(from.c_str(), to.c_str()) == 0;
    }
    if (!renamed) {
        why = faultOf(errno);
        return false;
    }
    const int folder = openFolder(folderPart(to));
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

bool RemoveFile(const std::string& path, SystemFault& why)
{
    if (unlink(path.c_str()) == 0) return true;
    why = faultOf(errno);
    return false;
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return names;
    while (const dirent* entry = readdir(listing)) names.push_back(entry->d_name);
    closedir(listing);
    return names;
}
