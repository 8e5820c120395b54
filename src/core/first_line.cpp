/*
 * Scans line by line; CR and LF each end a line, so CRLF only adds an empty line to skip.
 */
#include "core/first_line.h"

std::string FirstLine(const std::string& text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find_first_of("\r\n", begin);
        if (end == std::string::npos) end = text.size();
        std::size_t first = text.find_first_not_of(" \t", begin);
        // On a blank line this search stops at the line break itself, so first equals end.
        if (first != std::string::npos && first < end) {
            std::size_t last = text.find_last_not_of(" \t", end - 1);
            return text.substr(first, last - first + 1);
        }
        begin = end + 1;
    }
    return "";
}
