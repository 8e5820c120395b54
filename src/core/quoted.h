// Paths and arguments as they can be shown inside one line of a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// text in single quotes, with every byte that a terminal would not show as a
// character of its own written as an escape: \n, \t, \r, \\, \' and \xHH for
// other control bytes, DEL, C1 controls and bytes that are not UTF-8, and \uHHHH
// for the Unicode line separators and direction controls, which could make a
// message read other than it is. Valid printable UTF-8 is kept as it is.
std::string printableQuoted(std::string_view text);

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
