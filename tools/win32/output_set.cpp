// The output set on Windows. The private folder, the commit's renames and
// their undoing are as on POSIX, through the wide-character API; runs into
// one folder exclude each other through a named mutex of the folder's own
// (Windows locks no folders), and Ctrl+C or Ctrl+Break, which Windows delivers
// on a thread of their own, wait for whatever step is under way, undo the run
// and end the process.
#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "output_set.h"
#include "core/quoted.h"
#include "platform/win32/wide_text.h"

namespace {

constexpr const wchar_t* KEPT_SUFFIX = L".previous";

std::string folder;  // as the user spelt it, for messages
std::wstring folderPath;
std::wstring privatePath;               // empty: none
std::vector<std::wstring> entries;      // in the private folder, in the order made
std::vector<std::wstring> madeFolders;  // outermost first
std::vector<std::wstring> fileNames;    // written, in commit order
// Held by every step that changes the folder, and by a control event before
// it undoes the run: the two never interleave.
std::mutex& steps = *new std::mutex;
bool stopping = false;

std::wstring inFolder(const std::wstring& name)
{
    return folderPath + L"\\" + name;
}

std::wstring inPrivate(const std::wstring& name)
{
    return privatePath + L"\\" + name;
}

std::string pathInFolder(const std::wstring& name)
{
    const char last = folder.empty() ? '\\' : folder.back();
    return folder + (last == '\\' || last == '/' ? "" : "\\") + utf8FromWide(name);
}

// With the steps held.
void removeEverything()
{
    if (!privatePath.empty()) {
        for (std::size_t i = entries.size(); i-- > 0;) DeleteFileW(inPrivate(entries[i]).c_str());
        entries.clear();
        RemoveDirectoryW(privatePath.c_str());
        privatePath.clear();
    }
    // Only empty ones go: another run may be using the folder by now.
    for (std::size_t i = madeFolders.size(); i-- > 0;) RemoveDirectoryW(madeFolders[i].c_str());
    madeFolders.clear();
}

BOOL WINAPI onControlEvent(DWORD)
{
    const std::lock_guard<std::mutex> hold(steps);
    stopping = true;
    removeEverything();
    // The system's own handler ends the process, as if there were none here.
    return FALSE;
}

bool fail(std::string& error, const std::string& message)
{
    error = message;
    abandonOutputSet();
    return false;
}

std::string reason(DWORD error)
{
    return windowsErrorText(error);
}

// How far the commit got with one file, to undo it.
struct Step {
    bool kept = false;        // the previous file hard-linked into the private folder
    bool movedAside = false;  // the previous file moved into the private folder
    bool placed = false;      // the new file moved into place
};

bool placeFile(const std::wstring& name, Step& step, std::string& failure)
{
    const std::wstring target = inFolder(name);
    const std::wstring kept = name + KEPT_SUFFIX;
    const DWORD attributes = GetFileAttributesW(target.c_str());
    // A folder standing there is left alone: the move below fails and says why.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        entries.push_back(kept);
        if (CreateHardLinkW(inPrivate(kept).c_str(), target.c_str(), nullptr)) {
            step.kept = true;
        } else if (MoveFileExW(target.c_str(), inPrivate(kept).c_str(), MOVEFILE_WRITE_THROUGH)) {
            // No hard links on this filesystem (FAT): the name is briefly
            // missing, but no other run can look meanwhile.
            step.movedAside = true;
        } else {
            failure = "cannot replace " + printableQuoted(pathInFolder(name)) + ": " + reason(GetLastError());
            return false;
        }
    } else if (attributes == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_FILE_NOT_FOUND) {
        failure = "cannot replace " + printableQuoted(pathInFolder(name)) + ": " + reason(GetLastError());
        return false;
    }
    if (!MoveFileExW(inPrivate(name).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        failure = "cannot put " + printableQuoted(pathInFolder(name)) + " in place: " + reason(GetLastError());
        return false;
    }
    step.placed = true;
    return true;
}

// Puts back the previous files of steps[0, count), last first.
void undo(const std::vector<Step>& done, std::size_t count, std::string& failure)
{
    bool allRestored = true;
    for (std::size_t i = count; i-- > 0;) {
        const Step& step = done[i];
        const std::wstring& name = fileNames[i];
        BOOL result = TRUE;
        if (step.kept || step.movedAside) {
            if (step.placed || step.movedAside)
                result = MoveFileExW(inPrivate(name + KEPT_SUFFIX).c_str(), inFolder(name).c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        } else if (step.placed) {
            result = DeleteFileW(inFolder(name).c_str());
        }
        if (!result && allRestored) {
            failure += " (and " + printableQuoted(pathInFolder(name)) +
                       " could not be restored: " + reason(GetLastError()) + ")";
            allRestored = false;
        }
    }
}

// Runs into one folder take turns through a mutex named after the folder as
// the system resolves it (case and links aside).
HANDLE folderMutex(std::string& error)
{
    const HANDLE handle =
        CreateFileW(folderPath.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    std::wstring resolved = folderPath;
    if (handle != INVALID_HANDLE_VALUE) {
        wchar_t buffer[32768];
        const DWORD length = GetFinalPathNameByHandleW(handle, buffer, 32768, FILE_NAME_NORMALIZED);
        if (length > 0 && length < 32768) resolved.assign(buffer, length);
        CloseHandle(handle);
    }
    CharUpperBuffW(resolved.data(), static_cast<DWORD>(resolved.size()));
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the UTF-16 units
    for (const wchar_t unit : resolved) hash = (hash ^ static_cast<std::uint16_t>(unit)) * 1099511628211ull;
    wchar_t name[64];
    std::swprintf(name, 64, L"Local\\varnocle-assets-%016llx", static_cast<unsigned long long>(hash));
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    if (mutex == nullptr) error = "cannot lock " + printableQuoted(folder) + ": " + reason(GetLastError());
    return mutex;
}

}  // namespace

bool beginOutputSet(const std::string& dir, std::string& error)
{
    folder = dir;
    SetConsoleCtrlHandler(onControlEvent, TRUE);
    std::wstring path = wideFromUtf8(dir);
    for (wchar_t& unit : path)
        if (unit == L'/') unit = L'\\';
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    folderPath = path;

    // Every missing folder on the way, outermost first; a drive or a share's
    // root is there already.
    std::vector<std::wstring> missing;
    for (std::wstring at = path; !at.empty();) {
        if (GetFileAttributesW(at.c_str()) != INVALID_FILE_ATTRIBUTES) break;
        missing.push_back(at);
        const std::size_t slash = at.find_last_of(L'\\');
        if (slash == std::wstring::npos || slash < 3) break;
        at.resize(slash);
    }
    for (std::size_t i = missing.size(); i-- > 0;) {
        const std::lock_guard<std::mutex> hold(steps);
        if (CreateDirectoryW(missing[i].c_str(), nullptr)) {
            madeFolders.push_back(missing[i]);
        } else if (const DWORD why = GetLastError(); why != ERROR_ALREADY_EXISTS) {
            error = "cannot create the folder " + printableQuoted(utf8FromWide(missing[i])) + ": " + reason(why);
            removeEverything();
            return false;
        }
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        const DWORD why = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_DIRECTORY;
        return fail(error, "cannot use " + printableQuoted(dir) + " as the output folder: " + reason(why));
    }

    for (int attempt = 0;; ++attempt) {
        wchar_t name[64];
        std::swprintf(name, 64, L".varnocle-assets-%lu-%d", static_cast<unsigned long>(GetCurrentProcessId()), attempt);
        const std::lock_guard<std::mutex> hold(steps);
        if (CreateDirectoryW(inFolder(name).c_str(), nullptr)) {
            privatePath = inFolder(name);
            SetFileAttributesW(privatePath.c_str(), FILE_ATTRIBUTE_HIDDEN);
            return true;
        }
        const DWORD why = GetLastError();
        // A name left by a killed run whose process number has come round again.
        if (why == ERROR_ALREADY_EXISTS && attempt < 100) continue;
        error = "cannot write into " + printableQuoted(dir) + ": " + reason(why);
        removeEverything();
        return false;
    }
}

bool writeOutputFile(const std::string& name, const std::uint8_t* bytes, std::size_t size, std::string& error)
{
    const std::wstring wideName = wideFromUtf8(name);
    HANDLE file = INVALID_HANDLE_VALUE;
    {
        const std::lock_guard<std::mutex> hold(steps);
        if (privatePath.empty()) return fail(error, "interrupted");
        file = CreateFileW(inPrivate(wideName).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
        if (file != INVALID_HANDLE_VALUE) entries.push_back(wideName);
    }
    if (file == INVALID_HANDLE_VALUE)
        return fail(error, "cannot write " + printableQuoted(pathInFolder(wideName)) + ": " + reason(GetLastError()));
    // On disk before it is moved into place: after a crash the name must not
    // stand for an empty file.
    bool written = true;
    while (written && size > 0) {
        DWORD wrote = 0;
        const DWORD chunk = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
        written = WriteFile(file, bytes, chunk, &wrote, nullptr) && wrote > 0;
        bytes += wrote;
        size -= wrote;
    }
    written = written && FlushFileBuffers(file);
    DWORD why = GetLastError();
    if (!CloseHandle(file) && written) {
        written = false;
        why = GetLastError();
    }
    if (!written) return fail(error, "cannot write " + printableQuoted(pathInFolder(wideName)) + ": " + reason(why));
    fileNames.push_back(wideName);
    return true;
}

bool commitOutputSet(std::string& error)
{
    // Waiting for another run to finish its commit; nothing in the folder has
    // changed yet. A run that died holding it leaves it abandoned, and taken.
    const HANDLE mutex = folderMutex(error);
    if (mutex == nullptr) return fail(error, error);
    const DWORD waited = WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        const DWORD why = GetLastError();
        CloseHandle(mutex);
        return fail(error, "cannot lock " + printableQuoted(folder) + ": " + reason(why));
    }

    std::unique_lock<std::mutex> hold(steps);
    std::vector<Step> done(fileNames.size());
    std::string failure = stopping ? "interrupted" : "";
    std::size_t reached = 0;  // steps begun
    while (failure.empty() && reached < done.size()) {
        const bool placed = placeFile(fileNames[reached], done[reached], failure);
        ++reached;
        if (!placed) break;
    }
    const bool committed = failure.empty() && !stopping;
    if (!committed) undo(done, reached, failure);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    if (committed) madeFolders.clear();
    removeEverything();
    // A control event that came meanwhile ends the process now that the
    // folder is as it was.
    if (stopping) ExitProcess(STATUS_CONTROL_C_EXIT);
    hold.unlock();
    if (!committed) error = failure;
    return committed;
}

void abandonOutputSet()
{
    const std::lock_guard<std::mutex> hold(steps);
    removeEverything();
}
