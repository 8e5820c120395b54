// The player's files on Windows: both in %APPDATA%\Varnocle\, written whole
// through a temporary file that is flushed to disk and moved over the old one
// with MoveFileExW, under a LockFileEx lock so that two games at once merge.
// Paths are UTF-8 inside the game and UTF-16 at every call to Windows.
#include "platform/saved_files.h"

#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "platform/quoted.h"
#include "platform/win32/wide_text.h"

namespace {

// How long a game waits for another one's write before it gives up on saving
// this time; a write takes milliseconds.
constexpr auto LOCK_PATIENCE = std::chrono::seconds(5);

// Both files share the folder; each has a byte of the lock file to itself,
// so that the writer thread can save one while the other is being read.
HANDLE lockFile[2] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};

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

// %APPDATA%, the roaming application data of the player's profile: the
// variable where it is set (so that a test or a portable set-up can move it),
// else the known folder.
std::string appData(std::string& fault)
{
    const DWORD needed = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
    if (needed > 1) {
        std::wstring value(needed, L'\0');
        const DWORD length = GetEnvironmentVariableW(L"APPDATA", value.data(), needed);
        value.resize(length);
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

std::wstring wide(const std::string& path)
{
    return wideFromUtf8(path);
}

bool isFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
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
        fault = "cannot make the folder " + printableQuoted(folder) + ": a file stands in its place";
        return false;
    }
    fault = "cannot make the folder " + printableQuoted(folder) + ": " + reason(GetLastError());
    return false;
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

}  // namespace

std::string SavedFilePath(SavedFile file, std::string& fault)
{
    const std::string folder = folderOf(fault);
    return folder.empty() ? "" : folder + "\\" + fileName(file);
}

bool LockSavedFile(SavedFile file, bool makeFolder, std::string& fault)
{
    UnlockSavedFile(file);
    const std::string folder = folderOf(fault);
    if (folder.empty()) return false;
    if (makeFolder && !makeFolders(folder, fault)) return false;
    if (!isFolder(folder)) {
        if (!makeFolder && GetFileAttributesW(wide(folder).c_str()) == INVALID_FILE_ATTRIBUTES) return true;
        fault = "cannot use the folder " + printableQuoted(folder) + ": " + reason(ERROR_DIRECTORY);
        return false;
    }
    // The lock lives in a hidden file of its own: Windows locks no folders.
    const std::string lockPath = folder + "\\.lock";
    const HANDLE handle =
        CreateFileW(wide(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fault = "cannot use the folder " + printableQuoted(folder) + ": " + reason(GetLastError());
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + LOCK_PATIENCE;
    for (;;) {
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(slot(file));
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
    lockFile[slot(file)] = handle;
    return true;
}

void UnlockSavedFile(SavedFile file)
{
    HANDLE& handle = lockFile[slot(file)];
    if (handle == INVALID_HANDLE_VALUE) return;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(slot(file));
    UnlockFileEx(handle, 0, 1, 0, &where);
    CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
}

SavedText ReadSavedFile(SavedFile file)
{
    SavedText result;
    const std::string path = SavedFilePath(file, result.fault);
    if (path.empty()) {
        result.state = SavedState::Unavailable;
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
        if (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND) {
            result.state = SavedState::Missing;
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
    } else if (static_cast<unsigned long long>(size.QuadPart) > SAVED_FILE_LIMIT) {
        result.fault = "larger than 64 KiB";
    } else {
        // One byte past the limit tells a file that grew meanwhile.
        result.text.resize(SAVED_FILE_LIMIT + 1);
        std::size_t got = 0;
        for (;;) {
            DWORD chunk = 0;
            if (!ReadFile(handle, result.text.data() + got, static_cast<DWORD>(result.text.size() - got), &chunk,
                          nullptr)) {
                result.fault = "cannot be read (" + reason(GetLastError()) + ")";
                break;
            }
            got += chunk;
            if (chunk == 0 || got == result.text.size()) break;
        }
        result.text.resize(got);
        if (result.fault.empty() && got > SAVED_FILE_LIMIT) result.fault = "larger than 64 KiB";
        if (result.fault.empty()) result.state = SavedState::Read;
    }
    if (result.state != SavedState::Read) result.text.clear();
    CloseHandle(handle);
    return result;
}

bool WriteSavedFile(SavedFile file, const std::string& text, std::string& fault)
{
    const std::string path = SavedFilePath(file, fault);
    if (lockFile[slot(file)] == INVALID_HANDLE_VALUE || path.empty()) {
        if (fault.empty()) fault = "cannot write " + printableQuoted(path) + ": its folder is not locked";
        return false;
    }
    const std::string folder = path.substr(0, path.find_last_of('\\'));
    const std::wstring temporary = wide(folder + "\\." + fileName(file) + ".new");
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 2 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        // A new file only: whatever holds the name under the lock is left from
        // a killed game or planted, and goes (a link itself, never its target).
        handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS && attempt == 0)
            DeleteFileW(temporary.c_str());
    }
    bool written = handle != INVALID_HANDLE_VALUE && writeAll(handle, text) && FlushFileBuffers(handle);
    DWORD why = GetLastError();
    if (handle != INVALID_HANDLE_VALUE && !CloseHandle(handle) && written) {
        written = false;
        why = GetLastError();
    }
    if (!written) {
        if (handle != INVALID_HANDLE_VALUE) DeleteFileW(temporary.c_str());
        fault = "cannot write " + printableQuoted(path) + ": " + reason(why);
        return false;
    }
    // Write-through: the move is on disk when this returns.
    if (!MoveFileExW(temporary.c_str(), wide(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        why = GetLastError();
        DeleteFileW(temporary.c_str());
        fault = "cannot put " + printableQuoted(path) + " in place: " + reason(why);
        return false;
    }
    return true;
}

std::string SetSavedFileAside(SavedFile file, std::string& fault)
{
    const std::string path = SavedFilePath(file, fault);
    if (lockFile[slot(file)] == INVALID_HANDLE_VALUE || path.empty()) {
        if (fault.empty()) fault = "its folder is not locked";
        return "";
    }
    for (int number = 1; number <= 9; ++number) {
        std::string aside = path + ".damaged";
        if (number > 1) aside += '-' + std::to_string(number);
        // Without MOVEFILE_REPLACE_EXISTING: never over an earlier copy.
        if (MoveFileExW(wide(path).c_str(), wide(aside).c_str(), MOVEFILE_WRITE_THROUGH)) return aside;
        const DWORD why = GetLastError();
        if (why != ERROR_ALREADY_EXISTS && why != ERROR_FILE_EXISTS) {
            fault = reason(why);
            return "";
        }
    }
    fault = "nine damaged copies are kept already";
    return "";
}
