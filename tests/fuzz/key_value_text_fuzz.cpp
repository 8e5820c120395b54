// The reader of the settings and records files: whatever the bytes, each
// entry it takes is one well-formed line's, and the entries written out again
// read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/key_value_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const KeyValueText read = parseKeyValueText(text);
    if (!read.fault.empty() && read.fault.size() > 64) std::abort();
    std::string again;
    int lastLine = 0;
    for (const KeyValueEntry& entry : read.entries) {
        if (entry.key.empty() || entry.line <= lastLine) std::abort();
        if (entry.key.find_first_of(" \t\r\n=#") != std::string::npos) std::abort();
        if (entry.value.find('\n') != std::string::npos) std::abort();
        lastLine = entry.line;
        again += entry.key + " = " + entry.value + "\n";
    }
    const KeyValueText back = parseKeyValueText(again);
    if (!back.fault.empty() || back.entries.size() != read.entries.size()) std::abort();
    for (std::size_t i = 0; i < back.entries.size(); ++i) {
        if (back.entries[i].key != read.entries[i].key || back.entries[i].value != read.entries[i].value) std::abort();
    }
    return 0;
}
