// The game's own text format for the files it keeps: one `key = value` a
// line, blank lines and lines starting with # ignored, spaces around key and
// value ignored, a UTF-8 byte-order mark at the start too. Made to be read and
// edited by people.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct KeyValueEntry {
    std::string key;
    std::string value;
    int line = 0;
};

struct KeyValueText {
    std::vector<KeyValueEntry> entries;  // in file order; a key may come twice
    std::string fault;                   // the first thing that could not be read, empty when none
};

// Reads text. Lines that are not `key = value` are left out and the first is
// named in fault. Text with bytes no text editor writes (NUL, control codes,
// bytes that are not UTF-8) is binary: nothing of it is taken.
KeyValueText parseKeyValueText(std::string_view text);
