#include "platform/saved_files.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/quoted.h"
#include "platform/system.h"

// The player's files on every system alike: the locks' bookkeeping, the damaged
// file set aside beside nine earlier ones at most, a link kept a link, the
// player's attributes kept, the bounded read, and every message. The system
// rooms give the calls of system.h underneath.

namespace {

// How long a game waits for another one's write before it gives up on saving
// this time; a write takes milliseconds.
constexpr auto LOCK_PATIENCE = std::chrono::seconds(5);

using Kind = SystemFault::Kind;

// What a writer holds between LockSavedFile and UnlockSavedFile. Each file has
// a lock of its own (on Windows, where both share a folder, a byte each), so
// that the writer thread can save one while the other is being read.
struct Held {
    SystemHandle lock = NO_SYSTEM_HANDLE;
    // A link's target set aside under this lock: the write puts the new file
    // there, where the link still points.
    std::string asideTarget;
    // The attributes of the regular file set aside, for the one that takes its
    // place.
    KeptAttributes asideAttributes;
};
Held held[2];

unsigned slot(SavedFile file)
{
    return file == SavedFile::Settings ? 0 : 1;
}

const char* fileName(SavedFile file)
{
    return file == SavedFile::Settings ? "settings" : "records";
}

std::string inFolder(const std::string& folder, const std::string& name)
{
    return folder + PathSeparator() + name;
}

bool isLink(const std::string& path)
{
    std::string ignored;
    return LookAtPath(path, ignored) == PathLook::Link;
}

// A link whose target cannot be opened, why is the reason. Where the system
// tells what the link says, the message names it.
std::string linkOutOfReach(const std::string& path, const SystemFault& why)
{
    const std::string text = LinkText(path);
    const bool missing = why.kind == Kind::Missing;
    if (text.empty()) {
        const std::string start = printableQuoted(path) + " is a link";
        if (missing) return start + " to nothing that exists";
        return start + " to something that cannot be reached (" + why.reason + ")";
    }
    const std::string start = printableQuoted(path) + " is a link to " + printableQuoted(text);
    if (missing) return start + ", which does not exist";
    return start + ", which cannot be reached (" + why.reason + ")";
}

// The regular file a link at path leads to, by its final path; empty with the
// reason in fault when it leads to nothing, or to something else.
std::string regularTarget(const std::string& path, std::string& fault)
{
    bool regular = false;
    SystemFault why;
    const std::string target = LinkEnd(path, regular, why);
    if (target.empty()) {
        fault = linkOutOfReach(path, why);
        return "";
    }
    if (!regular) {
        fault = printableQuoted(path) + " is a link to " + printableQuoted(target) + ", which is not a file";
        return "";
    }
    return target;
}

// Makes the folder where it is missing and takes its lock into lock, waiting
// LOCK_PATIENCE at most for another game's write.
bool lockFolder(const std::string& folder, unsigned lockSlot, SystemHandle& lock, std::string& fault)
{
    std::string at;
    SystemFault why;
    if (!MakeFolders(folder, at, why)) {
        fault = why.kind == Kind::NotFolder ? printableQuoted(at) + " is not a folder"
                                            : "cannot make the folder " + printableQuoted(at) + ": " + why.reason;
        return false;
    }
    SystemHandle opened = NO_SYSTEM_HANDLE;
    if (!OpenFolderLock(folder, opened, why)) {
        fault = "cannot use the folder " + printableQuoted(folder) + ": " + why.reason;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + LOCK_PATIENCE;
    while (!TakeFolderLock(opened, lockSlot, why)) {
        if (why.kind == Kind::Busy && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        ReleaseFolderLock(opened, lockSlot);
        fault = why.kind == Kind::Busy ? printableQuoted(folder) + " stays locked by another program"
                                       : "cannot lock " + printableQuoted(folder) + ": " + why.reason;
        return false;
    }
    lock = opened;
    return true;
}

void unlockFolder(SystemHandle& lock, unsigned lockSlot)
{
    if (lock == NO_SYSTEM_HANDLE) return;
    ReleaseFolderLock(lock, lockSlot);
    lock = NO_SYSTEM_HANDLE;
}

// Replaces the file at path by bytes, in the words the player reads.
bool replaceWhole(const std::string& path, const std::string& bytes, bool ownFolder, KeptAttributes attributes,
                  std::string& fault)
{
    SystemFault why;
    switch (ReplaceFile(path, bytes, ownFolder, attributes, why)) {
    case Replaced::Done:
        return true;
    case Replaced::NotWritten:
        fault = "cannot write " + printableQuoted(path) + ": " + why.reason;
        return false;
    case Replaced::NotPlaced:
        fault = "cannot put " + printableQuoted(path) + " in place: " + why.reason;
        return false;
    }
    return false;
}

// "64 KiB", "64 MiB": a limit as the player reads it.
std::string sizeText(std::size_t bytes)
{
    return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes >> 10) + " KiB";
}

// Why the file at path could not be opened (opened says how): nothing there
// yet, a folder on the way, a link to nowhere, or the file itself.
SavedText unopened(const std::string& path, const SystemFault& opened)
{
    SavedText result;
    std::string fault;
    const PathLook look = LookAtPath(path, fault);
    if (look == PathLook::Nothing && opened.kind == Kind::Missing) return result;
    if (look == PathLook::Unreachable) {
        result.state = SavedState::Unavailable;
        result.fault = fault;
        return result;
    }
    if (look == PathLook::Link) {
        bool regular = false;
        SystemFault why;
        if (LinkEnd(path, regular, why).empty()) {
            result.state = SavedState::Unavailable;
            result.fault = linkOutOfReach(path, why);
            return result;
        }
    }
    result.state = SavedState::Damaged;
    result.fault = "cannot be read (" + opened.reason + ")";
    return result;
}

// The replays, beside the records.
std::string replayFolder(std::string& fault)
{
    const std::string folder = SavedFolder(SavedFile::Records, fault);
    return folder.empty() ? "" : inFolder(folder, "replays");
}

SystemHandle replayLock = NO_SYSTEM_HANDLE;

}  // namespace

std::string SavedFilePath(SavedFile file, std::string& fault)
{
    const std::string folder = SavedFolder(file, fault);
    return folder.empty() ? "" : inFolder(folder, fileName(file));
}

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

bool LockSavedFile(SavedFile file, std::string& fault)
{
    UnlockSavedFile(file);
    const std::string folder = SavedFolder(file, fault);
    return !folder.empty() && lockFolder(folder, slot(file), held[slot(file)].lock, fault);
}

void UnlockSavedFile(SavedFile file)
{
    Held& lock = held[slot(file)];
    unlockFolder(lock.lock, slot(file));
    lock = Held{};
}

bool WriteSavedFile(SavedFile file, const std::string& text, std::string& fault)
{
    const Held& lock = held[slot(file)];
    const std::string path = SavedFilePath(file, fault);
    if (lock.lock == NO_SYSTEM_HANDLE || path.empty()) {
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
    // The attributes the player gave the file it replaces, or the one set
    // aside just now.
    KeptAttributes attributes = FileAttributes(target);
    if (!attributes.known) attributes = lock.asideAttributes;
    return replaceWhole(target, text, !link, attributes, fault);
}

std::string SetSavedFileAside(SavedFile file, std::string& fault)
{
    Held& lock = held[slot(file)];
    const std::string path = SavedFilePath(file, fault);
    if (lock.lock == NO_SYSTEM_HANDLE || path.empty()) {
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
    const KeptAttributes attributes = FileAttributes(moved);
    for (int number = 1; number <= 9; ++number) {
        std::string aside = moved + ".damaged";
        if (number > 1) aside += '-' + std::to_string(number);
        SystemFault why;
        if (RenameWithoutReplacing(moved, aside, why)) {
            if (moved != path) lock.asideTarget = moved;
            lock.asideAttributes = attributes;
            return aside;
        }
        if (why.kind != Kind::Exists) {
            fault = why.reason;
            return "";
        }
    }
    fault = "nine damaged copies are kept already";
    return "";
}

bool IsReplayFileName(const std::string& name)
{
    return name.size() > REPLAY_SUFFIX.size() && name[0] != '.' && name.ends_with(REPLAY_SUFFIX);
}

std::string ReplayFolderPath(std::string& fault)
{
    return replayFolder(fault);
}

bool LockReplayFolder(std::string& fault)
{
    UnlockReplayFolder();
    const std::string folder = replayFolder(fault);
    return !folder.empty() && lockFolder(folder, 0, replayLock, fault);
}

void UnlockReplayFolder()
{
    unlockFolder(replayLock, 0);
}

std::vector<std::string> ReplayFileNames()
{
    std::vector<std::string> names;
    std::string fault;
    const std::string folder = replayFolder(fault);
    if (folder.empty()) return names;
    for (std::string& name : FolderNames(folder))
        if (IsReplayFileName(name)) names.push_back(std::move(name));
    return names;
}

bool WriteReplayFile(const std::string& name, const std::string& bytes, std::string& fault)
{
    const std::string path = inFolder(replayFolder(fault), name);
    if (replayLock == NO_SYSTEM_HANDLE) {
        fault = "cannot write " + printableQuoted(path) + ": its folder is not locked";
        return false;
    }
    return replaceWhole(path, bytes, true, KeptAttributes{}, fault);
}

bool RemoveReplayFile(const std::string& name, std::string& fault)
{
    const std::string path = inFolder(replayFolder(fault), name);
    SystemFault why;
    if (replayLock != NO_SYSTEM_HANDLE && RemoveFile(path, why)) return true;
    fault = "cannot remove " + printableQuoted(path) + ": " +
            (replayLock == NO_SYSTEM_HANDLE ? std::string("its folder is not locked") : why.reason);
    return false;
}

SavedText ReadWholeFile(const std::string& path, std::size_t limit)
{
    SystemFault why;
    const SystemHandle file = OpenToRead(path, why);
    if (file == NO_SYSTEM_HANDLE) return unopened(path, why);
    SavedText result;
    result.state = SavedState::Damaged;
    std::uint64_t size = 0;
    const OpenKind kind = OpenFileKind(file, size, why);
    if (kind == OpenKind::Failed) {
        result.fault = "cannot be read (" + why.reason + ")";
    } else if (kind == OpenKind::Directory) {
        result.fault = "a folder stands in its place";
    } else if (kind == OpenKind::Other) {
        result.fault = "not a regular file";
    } else if (size > limit) {
        result.fault = "larger than " + sizeText(limit);
    } else {
        // One byte past the limit tells a file that grew meanwhile; room for
        // it grows as it comes, so a small file never takes the limit's memory.
        result.text.resize(static_cast<std::size_t>(size) + 1);
        std::size_t got = 0;
        for (;;) {
            if (got == result.text.size()) result.text.resize(std::min(limit + 1, 2 * got));
            const long long chunk = ReadSome(file, result.text.data() + got, result.text.size() - got, why);
            if (chunk < 0) {
                result.fault = "cannot be read (" + why.reason + ")";
                break;
            }
            got += static_cast<std::size_t>(chunk);
            if (chunk == 0 || got > limit) break;
        }
        result.text.resize(got);
        if (result.fault.empty() && got > limit) result.fault = "larger than " + sizeText(limit);
        if (result.fault.empty()) result.state = SavedState::Read;
    }
    if (result.state != SavedState::Read) result.text.clear();
    CloseFile(file);
    return result;
}
