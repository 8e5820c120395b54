// Inside the platform layer only: the game's text is UTF-8 throughout, and
// Windows takes and gives UTF-16 at its wide-character API.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// UTF-16 of UTF-8 text, and back. Bytes that are not UTF-8 become U+FFFD.
std::wstring wideFromUtf8(std::string_view text);
std::string utf8FromWide(std::wstring_view text);

// The system's own words for an error code, in one line without the full stop.
std::string windowsErrorText(DWORD error);
