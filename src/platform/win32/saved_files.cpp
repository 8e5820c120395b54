// The player's files on Windows: both in %APPDATA%\Varnocle\ and the replays
// in its replays\, written whole through a temporary file that is flushed to
// disk and moved over the old one with MoveFileExW, under a LockFileEx lock so
// that two games at once merge. The replaced file's read-only and hidden
// attributes stay, and a symbolic link stays a link. Paths are UTF-8 inside
// the game and UTF-16 at every call to Windows.
#include "platform/saved_files.h"

#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/quoted.h"
#include "platform/win32/wide_text.h"

namespace {

// How long a game waits for another one's write before it gives up on saving
// this time; a write takes milliseconds.
constexpr auto LOCK_PATIENCE = std::chrono::seconds(5);

// What the player may have set on a file, and the next one keeps.
constexpr DWORD KEPT_ATTRIBUTES = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;

// What a writer holds between LockSavedFile and UnlockSavedFile. Both files
// share the folder; each has a byte of the lock file to itself, so that the
// writer thread can save one while the other is being read.
struct Held {
    HANDLE lockFile = INVALID_HANDLE_VALUE;
    // A link's target set aside under this lock: the write puts the new file
    // there, where the link still points.
    std::string asideTarget;
    // The attributes of the file set aside, for the one that takes its place.
    DWORD asideAttributes = 0;
};
Held held[2];

int slot(SavedFile file)
{
    return file == SavedFile::Settings ? 0 : 1;
}

const char* fileName(SavedFile file)
{
    return file == SavedFile::Settings ? "settings" : "records";
}

std::string reason(DWORD error)
{
    return windowsErrorText(error);
}

std::wstring wide(const std::string& path)
{
    return wideFromUtf8(path);
}

DWORD attributesOf(const std::string& path)
{
    return GetFileAttributesW(wide(path).c_str());
}

bool isFolder(const std::string& path)
{
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool isLink(const std::string& path)
{
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// %APPDATA%, the roaming application data of the player's profile: the
// variable where it is set (so that a test or a portable set-up can move it),
// else the known folder.
std::string appData(std::string& fault)
{
    const DWORD needed = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
    if (needed > 1) {
        std::wstring value(needed, L'\0');
        value.resize(GetEnvironmentVariableW(L"APPDATA", value.data(), needed));
        if (!value.empty()) return utf8FromWide(value);
    }
    wchar_t* known = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known) == S_OK) folder = utf8FromWide(known);
    CoTaskMemFree(known);
    if (folder.empty()) fault = "the profile has no application data folder (APPDATA is not set)";
    return folder;
}

std::string folderOf(std::string& fault)
{
    std::string base = appData(fault);
    if (base.empty()) return "";
    while (base.size() > 3 && (base.back() == '\\' || base.back() == '/')) base.pop_back();
    if (base.back() != '\\' && base.back() != '/') base += '\\';
    return base + "Varnocle";
}

// The folder a path names its file in: "." for a bare name.
std::string folderPart(const std::string& path)
{
    const std::size_t end = path.find_last_of("\\/");
    return end == std::string::npos ? "." : path.substr(0, end);
}

std::string namePart(const std::string& path)
{
    return path.substr(path.find_last_of("\\/") + 1);
}

// Every missing folder on the way.
bool makeFolders(const std::string& folder, std::string& fault)
{
    if (isFolder(folder)) return true;
    const std::size_t parentEnd = folder.find_last_of("\\/");
    if (parentEnd != std::string::npos && parentEnd > 2 && !makeFolders(folder.substr(0, parentEnd), fault))
        return false;
    if (CreateDirectoryW(wide(folder).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) {
        if (isFolder(folder)) return true;
        fault = printableQuoted(folder) + " is not a folder";
        return false;
    }
    fault = "cannot make the folder " + printableQuoted(folder) + ": " + reason(GetLastError());
    return false;
}

// A link whose target cannot be opened, why is the reason.
std::string linkOutOfReach(const std::string& path, DWORD why)
{
    const std::string start = printableQuoted(path) + " is a link";
    if (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND) return start + " to nothing that exists";
    return start + " to something that cannot be reached (" + reason(why) + ")";
}

// The regular file a link at path leads to, by its final path; empty with the
// reason in fault when it leads to nothing, or to something else.
std::string regularTarget(const std::string& path, std::string& fault)
{
    const HANDLE handle = CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fault = linkOutOfReach(path, GetLastError());
        return "";
    }
    std::wstring final(32768, L'\0');
    final.resize(GetFinalPathNameByHandleW(handle, final.data(), 32768, FILE_NAME_NORMALIZED));
    CloseHandle(handle);
    // The long-path prefix off: "\\?\C:\..." and "\\?\UNC\server\...".
    if (final.rfind(L"\\\\?\\UNC\\", 0) == 0)
        final = L"\\" + final.substr(7);
    else if (final.rfind(L"\\\\?\\", 0) == 0)
        final = final.substr(4);
    const std::string target = utf8FromWide(final);
    if (target.empty()) {
        fault = linkOutOfReach(path, GetLastError());
        return "";
    }
    if (isFolder(target)) {
        fault = printableQuoted(path) + " is a link to " + printableQuoted(target) + ", which is not a file";
        return "";
    }
    return target;
}

bool writeAll(HANDLE file, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
        DWORD wrote = 0;
        if (!WriteFile(file, text.data() + done, chunk, &wrote, nullptr)) return false;
        if (wrote == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        done += wrote;
    }
    return true;
}

// Makes the temporary file for name in folder. In the game's own folder it has
// a name of its own, and whatever holds that name under the lock is left from
// a killed game or planted, and goes (a link itself, never its target). Beside
// a link's target, in a folder that is the player's, nothing is removed: each
// write takes a fresh name.
HANDLE makeTemporary(const std::string& folder, const std::string& name, bool ownFolder, std::wstring& temporary)
{
    const auto create = [&temporary] {
        return CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    };
    if (ownFolder) {
        temporary = wide(folder + "\\." + name + ".new");
        HANDLE handle = create();
        if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
            DeleteFileW(temporary.c_str());
            handle = create();
        }
        return handle;
    }
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = wide(folder + "\\." + name + ".varnocle-" + std::to_string(GetCurrentProcessId()) + "-" +
                         std::to_string(serial++));
        const HANDLE handle = create();
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return handle;
    }
    return INVALID_HANDLE_VALUE;
}

// Makes folder where it is missing and takes the lock of one byte of its
// hidden .lock file (Windows locks no folders), waiting LOCK_PATIENCE at most
// for another game's write.
bool lockFolder(const std::string& folder, DWORD byte, HANDLE& lockFile, std::string& fault)
{
    if (!makeFolders(folder, fault)) return false;
    const HANDLE handle =
        CreateFileW(wide(folder + "\\.lock").c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fault = "cannot use the folder " + printableQuoted(folder) + ": " + reason(GetLastError());
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + LOCK_PATIENCE;
    for (;;) {
        OVERLAPPED where{};
        where.Offset = byte;
        if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) break;
        const DWORD why = GetLastError();
        if (why == ERROR_LOCK_VIOLATION && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        CloseHandle(handle);
        fault = why == ERROR_LOCK_VIOLATION ? printableQuoted(folder) + " stays locked by another program"
                                            : "cannot lock " + printableQuoted(folder) + ": " + reason(why);
        return false;
    }
    lockFile = handle;
    return true;
}

void unlockFolder(HANDLE& lockFile, DWORD byte)
{
    if (lockFile == INVALID_HANDLE_VALUE) return;
    OVERLAPPED where{};
    where.Offset = byte;
    UnlockFileEx(lockFile, 0, 1, 0, &where);
    CloseHandle(lockFile);
    lockFile = INVALID_HANDLE_VALUE;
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
    const std::string folder = folderPart(path);
    if (attributesOf(folder) != INVALID_FILE_ATTRIBUTES && !isFolder(folder)) {
        result.state = SavedState::Unavailable;
        result.fault = printableQuoted(folder) + " is not a folder";
        return result;
    }
    if (isFolder(path)) {
        result.state = SavedState::Damaged;
        result.fault = "a folder stands in its place";
        return result;
    }
    const HANDLE handle =
        CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD why = GetLastError();
        if (isLink(path)) {
            result.state = SavedState::Unavailable;
            result.fault = linkOutOfReach(path, why);
        } else if (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND) {
            // No file, or no folder yet: nothing kept so far.
        } else {
            result.state = SavedState::Damaged;
            result.fault = "cannot be read (" + reason(why) + ")";
        }
        return result;
    }
    result.state = SavedState::Damaged;
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        result.fault = "not a regular file";
    } else if (!GetFileSizeEx(handle, &size)) {
        result.fault = "cannot be read (" + reason(GetLastError()) + ")";
    } else if (static_cast<unsigned long long>(size.QuadPart) > limit) {
        result.fault = "larger than " + sizeText(limit);
    } else {
        // One byte past the limit tells a file that grew meanwhile; room for
        // it grows as it comes, so a small file never takes the limit's memory.
        result.text.resize(static_cast<std::size_t>(size.QuadPart) + 1);
        std::size_t got = 0;
        for (;;) {
            if (got == result.text.size()) result.text.resize(std::min(limit + 1, 2 * got));
            const DWORD room = static_cast<DWORD>(std::min<std::size_t>(result.text.size() - got, 1u << 30));
            DWORD chunk = 0;
            if (!ReadFile(handle, result.text.data() + got, room, &chunk, nullptr)) {
                result.fault = "cannot be read (" + reason(GetLastError()) + ")";
                break;
            }
            got += chunk;
            if (chunk == 0 || got > limit) break;
        }
        result.text.resize(got);
        if (result.fault.empty() && got > limit) result.fault = "larger than " + sizeText(limit);
        if (result.fault.empty()) result.state = SavedState::Read;
    }
    if (result.state != SavedState::Read) result.text.clear();
    CloseHandle(handle);
    return result;
}

// Replaces the file at target by text, whole or not at all: a temporary file
// beside it, with the attributes kept (those of the file it replaces, else
// fallback) where keep says so, flushed, and moved over it write-through.
bool replaceWhole(const std::string& target, const std::string& text, bool ownFolder, bool keep, DWORD fallback,
                  std::string& fault)
{
    DWORD kept = keep ? fallback : 0;
    const DWORD old = attributesOf(target);
    if (keep && old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_DIRECTORY) == 0) kept = old & KEPT_ATTRIBUTES;

    std::wstring temporary;
    const HANDLE handle = makeTemporary(folderPart(target), namePart(target), ownFolder, temporary);
    bool written = handle != INVALID_HANDLE_VALUE && writeAll(handle, text) && FlushFileBuffers(handle);
    DWORD why = GetLastError();
    if (written && kept != 0) {
        FILE_BASIC_INFO basic{};
        basic.FileAttributes = kept;
        written = SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
        why = GetLastError();
    }
    if (handle != INVALID_HANDLE_VALUE && !CloseHandle(handle) && written) {
        written = false;
        why = GetLastError();
    }
    if (!written) {
        if (handle != INVALID_HANDLE_VALUE) {
            SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(temporary.c_str());
        }
        fault = "cannot write " + printableQuoted(target) + ": " + reason(why);
        return false;
    }
    // Windows moves nothing over a read-only file: the old one lets go of the
    // attribute for the move, and gets it back if the move fails.
    const std::wstring place = wide(target);
    const bool readOnly = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly) SetFileAttributesW(place.c_str(), old & ~FILE_ATTRIBUTE_READONLY);
    // Write-through: the move is on disk when this returns.
    if (!MoveFileExW(temporary.c_str(), place.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        why = GetLastError();
        if (readOnly) SetFileAttributesW(place.c_str(), old);
        SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(temporary.c_str());
        fault = "cannot put " + printableQuoted(target) + " in place: " + reason(why);
        return false;
    }
    return true;
}

// The replays, beside the records; their folder has a lock file of its own.
std::string replayFolder(std::string& fault)
{
    const std::string folder = folderOf(fault);
    return folder.empty() ? "" : folder + "\\replays";
}

HANDLE replayLock = INVALID_HANDLE_VALUE;

}  // namespace

std::string SavedFilePath(SavedFile file, std::string& fault)
{
    const std::string folder = folderOf(fault);
    return folder.empty() ? "" : folder + "\\" + fileName(file);
}

bool LockSavedFile(SavedFile file, std::string& fault)
{
    UnlockSavedFile(file);
    const std::string folder = folderOf(fault);
    return !folder.empty() && lockFolder(folder, static_cast<DWORD>(slot(file)), held[slot(file)].lockFile, fault);
}

void UnlockSavedFile(SavedFile file)
{
    Held& lock = held[slot(file)];
    unlockFolder(lock.lockFile, static_cast<DWORD>(slot(file)));
    lock = Held{};
}

bool WriteSavedFile(SavedFile file, const std::string& text, std::string& fault)
{
    const Held& lock = held[slot(file)];
    const std::string path = SavedFilePath(file, fault);
    if (lock.lockFile == INVALID_HANDLE_VALUE || path.empty()) {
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
    // The attributes the player gave the file it replaces.
    return replaceWhole(target, text, !link, true, lock.asideAttributes, fault);
}

std::string SetSavedFileAside(SavedFile file, std::string& fault)
{
    Held& lock = held[slot(file)];
    const std::string path = SavedFilePath(file, fault);
    if (lock.lockFile == INVALID_HANDLE_VALUE || path.empty()) {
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
    const DWORD attributes = attributesOf(moved);
    for (int number = 1; number <= 9; ++number) {
        std::string aside = moved + ".damaged";
        if (number > 1) aside += '-' + std::to_string(number);
        // Without MOVEFILE_REPLACE_EXISTING: never over an earlier copy.
        if (MoveFileExW(wide(moved).c_str(), wide(aside).c_str(), MOVEFILE_WRITE_THROUGH)) {
            if (moved != path) lock.asideTarget = moved;
            const bool regular = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
            lock.asideAttributes = regular ? attributes & KEPT_ATTRIBUTES : 0;
            return aside;
        }
        const DWORD why = GetLastError();
        if (why != ERROR_ALREADY_EXISTS && why != ERROR_FILE_EXISTS) {
            fault = reason(why);
            return "";
        }
    }
    fault = "nine damaged copies are kept already";
    return "";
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
    WIN32_FIND_DATAW found;
    // Every name, filtered here: a pattern would match the short 8.3 names too.
    const HANDLE listing =
        FindFirstFileExW(wide(folder + "\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (listing == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = utf8FromWide(found.cFileName);
        if (IsReplayFileName(name)) names.push_back(name);
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
    return names;
}

bool WriteReplayFile(const std::string& name, const std::string& bytes, std::string& fault)
{
    const std::string path = replayFolder(fault) + "\\" + name;
    if (replayLock == INVALID_HANDLE_VALUE) {
        fault = "cannot write " + printableQuoted(path) + ": its folder is not locked";
        return false;
    }
    return replaceWhole(path, bytes, true, false, 0, fault);
}

bool RemoveReplayFile(const std::string& name, std::string& fault)
{
    const std::string path = replayFolder(fault) + "\\" + name;
    if (replayLock != INVALID_HANDLE_VALUE && DeleteFileW(wide(path).c_str())) return true;
    fault = "cannot remove " + printableQuoted(path) + ": " +
            (replayLock == INVALID_HANDLE_VALUE ? std::string("its folder is not locked") : reason(GetLastError()));
    return false;
}

SavedText ReadWholeFile(const std::string& path, std::size_t limit)
{
    return readWhole(path, limit);
}
