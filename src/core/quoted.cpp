/*
 * Turns arbitrary bytes into text that stays on one line of a message. Both printers hand their
 * input to one loop, which takes a character or an undecodable byte off the front and appends it
 * as it is or as an escape. The loop relies on decodeUtf8 for the number of bytes to consume; 0
 * means that the first byte is escaped alone.
 */
#include "core/quoted.h"

#include <cstdint>
#include <cstdio>

namespace {

void appendByteEscape(std::string& out, unsigned char byte)
{
    // Backslash, x, two digits and the closing NUL fill it exactly.
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    out += escape;
}

bool misleadingCodePoint(std::uint32_t c)
{
    // No lower bound is needed: ASCII is dealt with before anything is decoded.
    return c <= 0x9F                         // C1 controls
           || c == 0x200E || c == 0x200F     // direction marks
           || c == 0x2028 || c == 0x2029     // line and paragraph separators
           || (c >= 0x202A && c <= 0x202E)   // direction embeddings and overrides
           || (c >= 0x2066 && c <= 0x2069);  // direction isolates
}

}  // namespace

std::size_t decodeUtf8(std::string_view text, std::uint32_t& codePoint)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length;
    std::uint32_t minimum;
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so leads start at 0xC2.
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
    // E0 80 AF decodes to 0x2F, below the three-byte minimum 0x800, and is refused as overlong; F4
    // 90 80 80 gives 0x110000, past the last code point.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

namespace {

void appendPrintable(std::string& out, std::string_view text, bool quoting)
{
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        std::size_t used = 1;
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (quoting && (byte == '\\' || byte == '\'')) {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
        } else if (byte < 0x80) {
            appendByteEscape(out, byte);
        } else {
            std::uint32_t codePoint = 0;
            used = decodeUtf8(text, codePoint);
            if (used == 0) {
                // Only one byte is given up, so a good character after a broken lead survives: C3
                // 41 becomes \xC3 and then A.
                appendByteEscape(out, byte);
                used = 1;
            } else if (misleadingCodePoint(codePoint)) {
                // Misleading code points end at 0x2069, so four digits are enough.
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(codePoint));
                out += escape;
            } else {
                out.append(text.substr(0, used));
            }
        }
        text.remove_prefix(used);
    }
}

}  // namespace

std::string printableQuoted(std::string_view text)
{
    std::string out = "'";
    appendPrintable(out, text, true);
    out += '\'';
    return out;
}

std::string printableLine(std::string_view text)
{
    std::string out;
    appendPrintable(out, text, false);
    return out;
}
