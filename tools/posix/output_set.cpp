#include "output_set.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/quoted.h"
#include "png_file.h"

namespace {

constexpr int TERMINATION_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int SIGNAL_COUNT = sizeof TERMINATION_SIGNALS / sizeof TERMINATION_SIGNALS[0];
constexpr int MAX_ENTRIES = 32;
constexpr std::size_t NAME_SIZE = 256;
constexpr const char* KEPT_SUFFIX = ".previous";

// Everything below is what the signal handler undoes. The handler only reads
// it, and the code that changes it holds the signals back meanwhile.
std::string folder;  // as the user spelt it, for messages
int folderFd = -1;
int privateFd = -1;
char privateName[64];
volatile sig_atomic_t havePrivate = 0;
// Names in the private folder: the new files and, during a commit, the
// previous files kept there to undo it.
char entries[MAX_ENTRIES][NAME_SIZE];
volatile sig_atomic_t entryCount = 0;
std::vector<std::string> madeFolders;  // outermost first
bool handled[SIGNAL_COUNT];

std::vector<std::string> fileNames;  // written, in commit order
sigset_t previousMask;

void holdSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int number : TERMINATION_SIGNALS) sigaddset(&set, number);
    sigprocmask(SIG_BLOCK, &set, &previousMask);
}

// A termination signal that came meanwhile is delivered here.
void releaseSignals()
{
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
}

bool terminationPending()
{
    sigset_t pending;
    sigpending(&pending);
    // An ignored signal can be pending while held back, but it will never end the process.
    for (int i = 0; i < SIGNAL_COUNT; ++i)
        if (handled[i] && sigismember(&pending, TERMINATION_SIGNALS[i]) == 1) return true;
    return false;
}

// Async-signal-safe: system calls on fixed buffers only.
void removeEverything()
{
    if (havePrivate) {
        for (int i = entryCount - 1; i >= 0; --i) unlinkat(privateFd, entries[i], 0);
        entryCount = 0;
        unlinkat(folderFd, privateName, AT_REMOVEDIR);
        havePrivate = 0;
    }
    // Only empty ones go: another run may be using the folder by now.
    for (std::size_t i = madeFolders.size(); i-- > 0;) rmdir(madeFolders[i].c_str());
}

void onTerminationSignal(int number)
{
    removeEverything();
    // Die of the signal as if there were no handler, so that whoever sent it
    // sees the run end the way they asked.
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigaction(number, &action, nullptr);
    raise(number);
}

void installSignalHandlers()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (const int number : TERMINATION_SIGNALS) sigaddset(&action.sa_mask, number);
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        struct sigaction current;
        sigaction(TERMINATION_SIGNALS[i], nullptr, &current);
        // A signal the caller ignores (nohup, a background job) stays ignored.
        if (current.sa_handler == SIG_IGN) continue;
        sigaction(TERMINATION_SIGNALS[i], &action, nullptr);
        handled[i] = true;
    }
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
}

// Call with the signals held.
void recordEntry(const std::string& name)
{
    if (entryCount >= MAX_ENTRIES || name.size() >= NAME_SIZE) return;  // never with the tools' few short names
    std::memcpy(entries[entryCount], name.c_str(), name.size() + 1);
    entryCount = entryCount + 1;
}

std::string pathInFolder(const std::string& name)
{
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string reason(int error)
{
    return std::strerror(error);
}

bool fail(std::string& error, const std::string& message)
{
    error = message;
    abandonOutputSet();
    return false;
}

// How far the commit got with one file, to undo it.
struct Step {
    bool kept = false;        // the previous file hard-linked into the private folder
    bool movedAside = false;  // the previous file renamed into the private folder
    bool placed = false;      // the new file renamed into place
};

bool placeFile(const std::string& name, Step& step, std::string& failure)
{
    const std::string kept = name + KEPT_SUFFIX;
    struct stat status;
    if (fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        // A folder standing there is left alone: the rename below fails and says why.
        if (!S_ISDIR(status.st_mode)) {
            recordEntry(kept);
            if (linkat(folderFd, name.c_str(), privateFd, kept.c_str(), 0) == 0) {
                step.kept = true;
            } else if (renameat(folderFd, name.c_str(), privateFd, kept.c_str()) == 0) {
                // No hard links on this filesystem: the name is briefly missing,
                // but no other run can look under the lock.
                step.movedAside = true;
            } else {
                const int why = errno;
                failure = "cannot replace " + printableQuoted(pathInFolder(name)) + ": " + reason(why);
                return false;
            }
        }
    } else if (const int why = errno; why != ENOENT) {
        failure = "cannot replace " + printableQuoted(pathInFolder(name)) + ": " + reason(why);
        return false;
    }
    if (renameat(privateFd, name.c_str(), folderFd, name.c_str()) != 0) {
        const int why = errno;
        failure = "cannot put " + printableQuoted(pathInFolder(name)) + " in place: " + reason(why);
        return false;
    }
    step.placed = true;
    return true;
}

// Puts back the previous files of steps[0, count), last first.
void undo(const std::vector<Step>& steps, std::size_t count, std::string& failure)
{
    bool allRestored = true;
    for (std::size_t i = count; i-- > 0;) {
        const Step& step = steps[i];
        const std::string& name = fileNames[i];
        int result = 0;
        if (step.kept || step.movedAside) {
            if (step.placed || step.movedAside)
                result = renameat(privateFd, (name + KEPT_SUFFIX).c_str(), folderFd, name.c_str());
        } else if (step.placed) {
            result = unlinkat(folderFd, name.c_str(), 0);
        }
        if (result != 0 && allRestored) {
            const int why = errno;
            failure += " (and " + printableQuoted(pathInFolder(name)) + " could not be restored: " + reason(why) + ")";
            allRestored = false;
        }
    }
}

}  // namespace

bool beginOutputSet(const std::string& dir, std::string& error)
{
    folder = dir;
    installSignalHandlers();

    for (std::size_t end = dir.find('/', 1);; end = dir.find('/', end + 1)) {
        const std::string prefix = dir.substr(0, end);
        if (prefix.back() != '/') {
            holdSignals();
            const bool made = mkdir(prefix.c_str(), 0777) == 0;
            const int why = errno;
            if (made) madeFolders.push_back(prefix);
            releaseSignals();
            if (!made && why != EEXIST)
                return fail(error, "cannot create the folder " + printableQuoted(prefix) + ": " + reason(why));
        }
        if (end == std::string::npos) break;
    }
    folderFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (const int why = errno; folderFd < 0)
        return fail(error, "cannot use " + printableQuoted(dir) + " as the output folder: " + reason(why));

    for (int attempt = 0;; ++attempt) {
        char name[sizeof privateName];
        std::snprintf(name, sizeof name, ".varnocle-assets-%ld-%d", static_cast<long>(getpid()), attempt);
        holdSignals();
        const bool made = mkdirat(folderFd, name, 0700) == 0;
        int why = errno;
        if (made) {
            std::memcpy(privateName, name, sizeof name);
            privateFd = openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            why = errno;
            if (privateFd >= 0)
                havePrivate = 1;
            else
                unlinkat(folderFd, name, AT_REMOVEDIR);
        }
        releaseSignals();
        if (havePrivate) return true;
        // A name left by a killed run whose process number has come round again.
        if (!made && why == EEXIST && attempt < 100) continue;
        return fail(error, "cannot write into " + printableQuoted(dir) + ": " + reason(why));
    }
}

bool writeOutputFile(const std::string& name, const std::uint8_t* bytes, std::size_t size, std::string& error)
{
    const std::string path = pathInFolder(name);
    holdSignals();
    const int fd = openat(privateFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const int openError = errno;
    if (fd >= 0) recordEntry(name);
    releaseSignals();
    if (fd < 0) return fail(error, "cannot write " + printableQuoted(path) + ": " + reason(openError));

    // On disk before it is renamed into place: after a crash the name must not
    // stand for an empty file.
    bool written = writeAll(fd, bytes, size) && fsync(fd) == 0;
    int why = errno;
    if (close(fd) != 0 && written) {
        written = false;
        why = errno;
    }
    if (!written) return fail(error, "cannot write " + printableQuoted(path) + ": " + reason(why));
    fileNames.push_back(name);
    return true;
}

bool commitOutputSet(std::string& error)
{
    // Waiting for another run to finish its commit; signals still end the run
    // here, and nothing in the folder has changed yet.
    while (flock(folderFd, LOCK_EX) != 0) {
        const int why = errno;
        if (why == EINTR) continue;
        return fail(error, "cannot lock " + printableQuoted(folder) + ": " + reason(why));
    }

    holdSignals();
    std::vector<Step> steps(fileNames.size());
    std::string failure;
    std::size_t reached = 0;  // steps begun
    while (reached < steps.size()) {
        const bool placed = placeFile(fileNames[reached], steps[reached], failure);
        ++reached;
        if (!placed) break;
    }
    // Some filesystems cannot sync a folder (EINVAL); that is no reason to fail.
    if (failure.empty() && fsync(folderFd) != 0) {
        const int why = errno;
        if (why != EINVAL) failure = "cannot write " + printableQuoted(folder) + ": " + reason(why);
    }
    const bool interrupted = failure.empty() && terminationPending();
    const bool committed = failure.empty() && !interrupted;
    if (!committed) {
        undo(steps, reached, failure);
        fsync(folderFd);
    }
    flock(folderFd, LOCK_UN);
    if (committed) madeFolders.clear();
    removeEverything();
    releaseSignals();  // an interrupted run dies here
    if (!committed) error = interrupted ? "interrupted" : failure;
    return committed;
}

void abandonOutputSet()
{
    holdSignals();
    removeEverything();
    releaseSignals();
}
