/*
 * Converts text between UTF-8 and UTF-16 and words system error codes, which come as UTF-16 and
 * pass through the same conversion. Each converter calls Windows twice, first to measure and then
 * to fill a string of that size.
 */
#include "platform/win32/wide_text.h"

std::wstring wideFromUtf8(std::string_view text)
{
    // Windows treats a length of zero as an error, so empty text never reaches it.
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string utf8FromWide(std::wstring_view text)
{
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string windowsErrorText(DWORD error)
{
    wchar_t* words = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&words), 0, nullptr);
    // The length bounds the view; the buffer is Windows' own and is freed only after the copy.
    std::string text = length > 0 ? utf8FromWide(std::wstring_view(words, length)) : std::string();
    if (words != nullptr) LocalFree(words);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    // A code the system has no words for still gives text, such as "error 12345".
    if (text.empty()) text = "error " + std::to_string(error);
    return text;
}
