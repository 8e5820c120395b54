/*
 * Turns lines of the form 'key = value' into entries, each with the number of its line. The whole
 * text must first pass as UTF-8 without control characters other than tab, newline and carriage
 * return; otherwise no entry is read. After that a malformed line is skipped and only the first is
 * named in the fault, so entries and a fault can come back together.
 */
#include "platform/key_value_text.h"

#include <cstdint>

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool keyCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

// The length of the valid UTF-8 sequence of two to four bytes at the start of
// text, or 0.
std::size_t utf8Length(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length;
    std::uint32_t codePoint, minimum;
    // C0 and C1 could only begin overlong forms, and F5 upwards would pass 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0u) != 0x80u) return 0;
        codePoint = codePoint << 6 | (next & 0x3Fu);
    }
    // Refuses overlong forms and surrogates: E0 80 80 decodes to 0, below 0x800, and ED A0 80 to
    // 0xD800.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

bool looksLikeText(std::string_view text)
{
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        std::size_t used = 1;
        if (byte >= 0x80) {
            used = utf8Length(text);
            if (used == 0) return false;
        } else if ((byte < 0x20 && byte != '\n' && byte != '\t' && byte != '\r') || byte == 0x7F) {
            return false;
        }
        text.remove_prefix(used);
    }
    return true;
}

}  // namespace

KeyValueText parseKeyValueText(std::string_view text)
{
    KeyValueText result;
    if (!looksLikeText(text)) {
        result.fault = "binary data, not text";
        return result;
    }
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // A last line without a newline empties the text; npos + 1 would wrap to 0 and the loop
        // would never end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find('=');
        const std::string_view key = equals == std::string_view::npos ? line : trimmed(line.substr(0, equals));
        bool wellFormed = equals != std::string_view::npos && !key.empty();
        for (const char c : key) wellFormed = wellFormed && keyCharacter(c);
        if (!wellFormed) {
            if (result.fault.empty()) result.fault = "line " + std::to_string(number) + " is not 'key = value'";
            continue;
        }
        // Only the first '=' splits the line: 'a = b = c' gives the value 'b = c'. An empty value
        // is accepted, and a repeated key adds another entry.
        result.entries.push_back({std::string(key), std::string(trimmed(line.substr(equals + 1))), number});
    }
    return result;
}
