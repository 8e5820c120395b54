// The quoting of what reaches a terminal from outside: whatever the bytes, the
// quoted text holds no byte a terminal would act on, and reads back as the
// very bytes quoted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/quoted.h"

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int hexNumber(std::string_view text, std::size_t at, int digits)
{
    if (at + static_cast<std::size_t>(digits) > text.size()) std::abort();
    int number = 0;
    for (int i = 0; i < digits; ++i) {
        const int digit = hexDigit(text[at + static_cast<std::size_t>(i)]);
        if (digit < 0) std::abort();
        number = number * 16 + digit;
    }
    return number;
}

void appendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The quoted text read back: the only reader of it is a person, and this is
// what the escapes tell them.
std::string unquoted(std::string_view quoted)
{
    if (quoted.size() < 2 || quoted.front() != '\'' || quoted.back() != '\'') std::abort();
    const std::string_view inner = quoted.substr(1, quoted.size() - 2);
    std::string out;
    for (std::size_t at = 0; at < inner.size(); ++at) {
        const char c = inner[at];
        if (c == '\'') std::abort();  // a bare quote would end the quoting early
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++at == inner.size()) std::abort();
        switch (inner[at]) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        case '\'':
            out += '\'';
            break;
        case 'x':
            out += static_cast<char>(hexNumber(inner, at + 1, 2));
            at += 2;
            break;
        case 'u':
            appendUtf8(out, static_cast<std::uint32_t>(hexNumber(inner, at + 1, 4)));
            at += 4;
            break;
        default:
            std::abort();
        }
    }
    return out;
}

// No control byte, no byte that is not UTF-8, no code point that could make
// the line read other than it is.
void expectShowable(std::string_view text)
{
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        std::size_t used = 1;
        if (byte < 0x20 || byte == 0x7F) std::abort();
        if (byte >= 0x80) {
            std::uint32_t c = 0;
            used = decodeUtf8(text, c);
            if (used == 0 || c <= 0x9F || c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029 ||
                (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
                std::abort();
        }
        text.remove_prefix(used);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string quoted = printableQuoted(text);
    expectShowable(quoted);
    if (unquoted(quoted) != text) std::abort();
    const std::string line = printableLine(text);
    expectShowable(line);
    // Text already quoted goes through a line unchanged.
    if (printableLine(quoted) != quoted) std::abort();
    return 0;
}
