// Paths and arguments as they can be shown inside one line of a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Whether a quoted text writes a backslash as \\. Where the backslash separates
// a path's folders (Windows), every path is full of them and a name cannot
// hold one: they are kept single, as the player reads paths everywhere else on
// that system. Elsewhere a backslash is a character a name may hold, and is
// escaped so that it never reads as the start of an escape.
enum class Backslashes { Escaped, Kept };
#if defined(_WIN32)
inline constexpr Backslashes SYSTEM_BACKSLASHES = Backslashes::Kept;
#else
inline constexpr Backslashes SYSTEM_BACKSLASHES = Backslashes::Escaped;
#endif

// text in single quotes, with every byte that a terminal would not show as a
// character of its own written as an escape: \n, \t, \r, \' and \xHH for
// other control bytes, DEL, C1 controls and bytes that are not UTF-8, \uHHHH
// for the Unicode line separators and direction controls, which could make a
// message read other than it is, and \\ as backslashes says. Valid printable
// UTF-8 is kept as it is.
std::string printableQuoted(std::string_view text, Backslashes backslashes = SYSTEM_BACKSLASHES);

// text as it can stand in one line of a message without quotes: the same
// escapes for control bytes, bytes that are not UTF-8 and misleading code
// points, but backslashes and quotes kept as they are, so text already quoted
// goes through unchanged. For what other libraries say, and for whole messages
// on their way out.
std::string printableLine(std::string_view text);

// The length of the valid UTF-8 sequence at the start of text (not empty) and
// its code point, or 0 when text does not start with one: a stray, overlong,
// surrogate or out-of-range sequence.
std::size_t decodeUtf8(std::string_view text, std::uint32_t& codePoint);
