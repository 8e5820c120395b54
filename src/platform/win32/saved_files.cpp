// The calls under the player's files on Windows: both files in
// %APPDATA%\Varnocle\ and the replays in its replays\, written through a
// temporary file that is flushed to disk and moved over the old one with
// MoveFileExW, under a LockFileEx lock on a byte of the folder's hidden .lock
// file (Windows locks no folders). Paths are UTF-8 inside the game and UTF-16
// at every call to Windows.
#include <shlobj.h>
#include <windows.h>

#include <algorithm>

#include "core/quoted.h"
#include "platform/saved_files.h"
#include "platform/system.h"
#include "platform/win32/wide_text.h"

namespace {

// What the player may have set on a file, and the next one keeps.
constexpr DWORD KEPT_ATTRIBUTES = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;

using Kind = SystemFault::Kind;

// Turns a GetLastError code into words and a kind. Only the codes tested here set the kind; any
// other leaves the one SystemFault starts with, and the reason still carries the system's text.
SystemFault faultOf(DWORD error)
{
    SystemFault fault;
    fault.reason = windowsErrorText(error);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) fault.kind = Kind::Missing;
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) fault.kind = Kind::Exists;
    if (error == ERROR_LOCK_VIOLATION) fault.kind = Kind::Busy;
    return fault;
}

HANDLE handleOf(SystemHandle handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

SystemHandle systemHandle(HANDLE handle)
{
    return reinterpret_cast<SystemHandle>(handle);
}

std::wstring wide(const std::string& path)
{
    return wideFromUtf8(path);
}

// Gives INVALID_FILE_ATTRIBUTES on any failure, not only for a missing path. For a link these are
// the link's own attributes, not its target's.
DWORD attributesOf(const std::string& path)
{
    return GetFileAttributesW(wide(path).c_str());
}

bool isFolder(const std::string& path)
{
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// %APPDATA%, the roaming application data of the player's profile: the
// variable where it is set (so that a test or a portable set-up can move it),
// else the known folder.
std::string appData(std::string& fault)
{
    // The size asked for counts the closing null, so 1 means set but empty. For "C:\A" this gives
    // 5, and the second call returns 4, the length the string is cut to.
    const DWORD needed = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
    if (needed > 1) {
        std::wstring value(needed, L'\0');
        value.resize(GetEnvironmentVariableW(L"APPDATA", value.data(), needed));
        if (!value.empty()) return utf8FromWide(value);
    }
    wchar_t* known = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known) == S_OK) folder = utf8FromWide(known);
    // The buffer is the caller's to free even when the call fails, and freeing null does nothing.
    CoTaskMemFree(known);
    if (folder.empty()) fault = "the profile has no application data folder (APPDATA is not set)";
    return folder;
}

// The folder a path names its file in: "." for a bare name.
std::string folderPart(const std::string& path)
{
    const std::size_t end = path.find_last_of("\\/");
    return end == std::string::npos ? "." : path.substr(0, end);
}

std::string namePart(const std::string& path)
{
    // With no separator, find_last_of gives npos, and npos + 1 wraps to 0: a bare name comes back
    // whole.
    return path.substr(path.find_last_of("\\/") + 1);
}

// Writes the whole text or returns false with the cause in GetLastError, which ReplaceFile reads
// straight afterwards.
bool writeAll(HANDLE file, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        // At most 1 MiB a call, which keeps the count within a DWORD: 2.5 MiB goes out as 1, 1 and
        // 0.5.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
        DWORD wrote = 0;
        if (!WriteFile(file, text.data() + done, chunk, &wrote, nullptr)) return false;
        // A write that succeeds without taking a byte would loop for ever, and it leaves no error
        // code, so one is set.
        if (wrote == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        done += wrote;
    }
    return true;
}

// Makes the temporary file for name in folder: see ReplaceFile.
HANDLE makeTemporary(const std::string& folder, const std::string& name, bool ownFolder, std::wstring& temporary)
{
    const auto create = [&temporary] {
        return CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    };
    // In the game's own folder the temporary name is fixed, so one left by an interrupted run is
    // deleted and made anew instead of piling up. CREATE_NEW never opens what is already there.
    if (ownFolder) {
        temporary = wide(folder + "\\." + name + ".new");
        HANDLE handle = create();
        if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
            DeleteFileW(temporary.c_str());
            handle = create();
        }
        return handle;
    }
    // In any other folder nothing is deleted: the process id and a running number make the name,
    // and a name already taken moves on to the next number. Any other error ends the search at
    // once.
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = wide(folder + "\\." + name + ".varnocle-" + std::to_string(GetCurrentProcessId()) + "-" +
                         std::to_string(serial++));
        const HANDLE handle = create();
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return handle;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

// Both kinds of saved file share one folder, so the first argument is not looked at. An empty
// result means failure, with the reason in fault.
std::string SavedFolder(SavedFile, std::string& fault)
{
    std::string base = appData(fault);
    if (base.empty()) return "";
    while (base.size() > 3 && (base.back() == '\\' || base.back() == '/')) base.pop_back();
    // Trimming stops at three characters so that a drive root keeps its separator: "D:\" becomes
    // "D:\Varnocle", and "C:\Data\\" becomes "C:\Data\Varnocle".
    if (base.back() != '\\' && base.back() != '/') base += '\\';
    return base + "Varnocle";
}

char PathSeparator()
{
    return '\\';
}

// Makes the missing parents first, by recursion. For "C:\a\b" the last separator is at 4, so
// "C:\a" is made first; there it is at 2, which ends the recursion before the drive itself.
bool MakeFolders(const std::string& path, std::string& at, SystemFault& why)
{
    if (isFolder(path)) return true;
    const std::size_t parentEnd = path.find_last_of("\\/");
    if (parentEnd != std::string::npos && parentEnd > 2 && !MakeFolders(path.substr(0, parentEnd), at, why))
        return false;
    // Set only after the parents succeeded, so on failure it names the very folder that could not
    // be made.
    at = path;
    // Something may already hold the name, such as a folder another process has just made, or a
    // file. Only a folder counts as success.
    if (CreateDirectoryW(wide(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) {
        if (isFolder(path)) return true;
        why.kind = Kind::NotFolder;
        return false;
    }
    why = faultOf(GetLastError());
    why.kind = Kind::Other;
    return false;
}

// A parent that is missing altogether is no fault here: the path then reads as Nothing. Only a
// parent that exists and is no folder makes it Unreachable.
PathLook LookAtPath(const std::string& path, std::string& fault)
{
    const std::string folder = folderPart(path);
    if (attributesOf(folder) != INVALID_FILE_ATTRIBUTES && !isFolder(folder)) {
        fault = printableQuoted(folder) + " is not a folder";
        return PathLook::Unreachable;
    }
    const DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathLook::Nothing;
    // Tested before the reparse point, so a link to a folder made as a directory link counts as
    // Directory, not Link.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathLook::Directory;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return PathLook::Link;
    return PathLook::Something;
}

// Windows does not say what a link leads to without opening it.
std::string LinkText(const std::string&)
{
    return "";
}

std::string LinkEnd(const std::string& path, bool& regular, SystemFault& why)
{
    // Opened without FILE_FLAG_OPEN_REPARSE_POINT, so Windows follows the link to its end. No
    // access rights are asked for, as only the name is wanted, and backup semantics let the end be
    // a folder.
    const HANDLE handle = CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        why = faultOf(GetLastError());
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
        why = faultOf(GetLastError());
        return "";
    }
    regular = !isFolder(target);
    return target;
}

// Known stays unset for a missing path or a folder. ReplaceFile takes the result and puts the bits
// on the new file.
KeptAttributes FileAttributes(const std::string& path)
{
    const DWORD attributes = attributesOf(path);
    KeptAttributes kept;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        kept.known = true;
        kept.bits = attributes & KEPT_ATTRIBUTES;
    }
    return kept;
}

// Opens or creates the lock file but locks nothing yet: sharing lets several processes hold it
// open, and TakeFolderLock decides between them. The handle is the caller's until
// ReleaseFolderLock closes it.
bool OpenFolderLock(const std::string& folder, SystemHandle& lock, SystemFault& why)
{
    const HANDLE handle =
        CreateFileW(wide(folder + "\\.lock").c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        why = faultOf(GetLastError());
        return false;
    }
    lock = systemHandle(handle);
    return true;
}

// Locks the single byte at offset slot, so different slots do not hinder each other. The byte need
// not exist in the file. A slot held elsewhere fails at once with Kind::Busy instead of waiting,
// and the handle stays open.
bool TakeFolderLock(SystemHandle lock, unsigned slot, SystemFault& why)
{
    OVERLAPPED where{};
    where.Offset = slot;
    if (LockFileEx(handleOf(lock), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) return true;
    why = faultOf(GetLastError());
    return false;
}

void ReleaseFolderLock(SystemHandle lock, unsigned slot)
{
    OVERLAPPED where{};
    where.Offset = slot;
    UnlockFileEx(handleOf(lock), 0, 1, 0, &where);
    CloseHandle(handleOf(lock));
}

// Backup semantics: a folder opens too, to be told apart from a file.
SystemHandle OpenToRead(const std::string& path, SystemFault& why)
{
    const HANDLE handle =
        CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) why = faultOf(GetLastError());
    // On failure this is INVALID_HANDLE_VALUE in its converted form, not null.
    return systemHandle(handle);
}

// Sets size only for Regular, and why only for Failed.
OpenKind OpenFileKind(SystemHandle file, std::uint64_t& size, SystemFault& why)
{
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(handleOf(file), &information);
    // Folders come first, because a folder's handle also reports FILE_TYPE_DISK. A failed query is
    // passed over, leaving the file type to decide.
    if (known && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return OpenKind::Directory;
    if (GetFileType(handleOf(file)) != FILE_TYPE_DISK) return OpenKind::Other;
    LARGE_INTEGER bytes{};
    if (!GetFileSizeEx(handleOf(file), &bytes)) {
        why = faultOf(GetLastError());
        return OpenKind::Failed;
    }
    size = static_cast<std::uint64_t>(bytes.QuadPart);
    return OpenKind::Regular;
}

// Returns the bytes read, 0 at the end of the file and -1 on failure. One call takes at most 1 GiB
// and may give less than room, so a whole file needs repeated calls.
long long ReadSome(SystemHandle file, char* into, std::size_t room, SystemFault& why)
{
    DWORD got = 0;
    if (ReadFile(handleOf(file), into, static_cast<DWORD>(std::min<std::size_t>(room, 1u << 30)), &got, nullptr))
        return got;
    why = faultOf(GetLastError());
    return -1;
}

void CloseFile(SystemHandle file)
{
    CloseHandle(handleOf(file));
}

// Writes and flushes a temporary file beside the target, then moves it into place, so the old file
// stays whole until the new one is complete. NotWritten means the temporary failed; NotPlaced
// means the move did.
Replaced ReplaceFile(const std::string& path, const std::string& bytes, bool ownFolder, KeptAttributes attributes,
                     SystemFault& why)
{
    const DWORD kept = attributes.known ? attributes.bits : 0;
    const DWORD old = attributesOf(path);
    std::wstring temporary;
    const HANDLE handle = makeTemporary(folderPart(path), namePart(path), ownFolder, temporary);
    bool written = handle != INVALID_HANDLE_VALUE && writeAll(handle, bytes) && FlushFileBuffers(handle);
    // Taken before any later call can overwrite it. It means something only when written is false.
    DWORD error = GetLastError();
    // Set through the open handle after the writing, so the file already has its attributes when
    // it appears under its real name. The zeroed times in the structure leave the file's times
    // alone.
    if (written && kept != 0) {
        FILE_BASIC_INFO basic{};
        basic.FileAttributes = kept;
        written = SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
        error = GetLastError();
    }
    // The handle is closed on every path, but a failed close becomes the reported error only if
    // nothing failed earlier.
    if (handle != INVALID_HANDLE_VALUE && !CloseHandle(handle) && written) {
        written = false;
        error = GetLastError();
    }
    if (!written) {
        // Without a handle, no temporary was made here and none may be deleted. Attributes are
        // reset first, since DeleteFileW refuses a read-only file.
        if (handle != INVALID_HANDLE_VALUE) {
            SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(temporary.c_str());
        }
        why = faultOf(error);
        return Replaced::NotWritten;
    }
    // Windows moves nothing over a read-only file: the old one lets go of the
    // attribute for the move, and gets it back if the move fails.
    const std::wstring place = wide(path);
    const bool readOnly = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly) SetFileAttributesW(place.c_str(), old & ~FILE_ATTRIBUTE_READONLY);
    // Write-through: the move is on disk when this returns.
    if (!MoveFileExW(temporary.c_str(), place.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        why = faultOf(GetLastError());
        if (readOnly) SetFileAttributesW(place.c_str(), old);
        SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(temporary.c_str());
        return Replaced::NotPlaced;
    }
    return Replaced::Done;
}

// Without MOVEFILE_REPLACE_EXISTING: never over anything there.
bool RenameWithoutReplacing(const std::string& from, const std::string& to, SystemFault& why)
{
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    // A name already taken at the destination comes back as Kind::Exists.
    why = faultOf(GetLastError());
    return false;
}

bool RemoveFile(const std::string& path, SystemFault& why)
{
    if (DeleteFileW(wide(path).c_str())) return true;
    why = faultOf(GetLastError());
    return false;
}

// Gives bare names in the system's order, with folders and the "." and ".." entries among them. A
// folder that cannot be listed gives an empty list, the same as no names.
std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    // Every name: a pattern would match the short 8.3 names too.
    const HANDLE listing =
        FindFirstFileExW(wide(folder + "\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (listing == INVALID_HANDLE_VALUE) return names;
    // The first name came with the opening call, so it is stored before the next is asked for.
    do names.push_back(utf8FromWide(found.cFileName));
    while (FindNextFileW(listing, &found));
    FindClose(listing);
    return names;
}
