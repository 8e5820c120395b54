// The first line worth showing of a library's or a system's text.
#pragma once

#include <string>

// The first line of text that is not blank, without the blanks around it.
std::string FirstLine(const std::string& text);
