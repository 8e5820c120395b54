/*
 * Turns text into numbered key and value entries, plus at most one fault message. The whole input
 * is first checked for control bytes and for sequences decodeUtf8 rejects; failing that returns no
 * entries. Each line is then trimmed, skipped if empty or starting with #, and split at '='. A
 * malformed line does not stop the parse, so entries can come back alongside a fault.
 */
#include "core/key_value_text.h"

#include <cstdint>

#include "core/quoted.h"

namespace {

bool blank(char c)
{
    // Lines are split at '\n' alone, so trimming '\r' is what removes the rest of a CRLF.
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

bool looksLikeText(std::string_view text)
{
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        std::size_t used = 1;
        if (byte >= 0x80) {
            std::uint32_t codePoint = 0;
            used = decodeUtf8(text, codePoint);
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
    // Some editors (Notepad among them) begin a UTF-8 file with a byte-order
    // mark; it is no part of the first line.
    constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
    if (text.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) text.remove_prefix(BYTE_ORDER_MARK.size());
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before blank lines and comments are skipped, so numbers match the input's lines.
        ++number;
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find('=');
        const std::string_view key = equals == std::string_view::npos ? line : trimmed(line.substr(0, equals));
        bool wellFormed = equals != std::string_view::npos && !key.empty();
        for (const char c : key) wellFormed = wellFormed && keyCharacter(c);
        if (!wellFormed) {
            // Later bad lines leave the first message standing.
            if (result.fault.empty()) result.fault = "line " + std::to_string(number) + " is not 'key = value'";
            continue;
        }
        // Splitting at the first '=' turns "a = b=c" into key a, value b=c. Empty values and
        // repeated keys are kept, in input order.
        result.entries.push_back({std::string(key), std::string(trimmed(line.substr(equals + 1))), number});
    }
    return result;
}
