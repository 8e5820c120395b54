// Writing 8-bit PNG files for the tools, safely: the picture goes to a
// temporary file beside the target and is renamed into place only when complete.
#pragma once

#include <cstdint>
#include <string>

// channels: 1 (grey) or 4 (RGBA); rows top to bottom, pitch bytes apart.
// Returns false, with the reason in error, when the file cannot be written.
bool writePng(const std::string& path, const std::uint8_t* pixels, int width, int height, int channels, int pitch,
              std::string& error);
