// Writing 8-bit PNG files for the tools, safely: the picture goes to a hidden
// temporary file beside the target and is renamed into place only when complete,
// so a failed run never leaves a truncated file under the real name.
#pragma once

#include <cstdint>
#include <string>

// A hidden name beside path, unique to this process, to write to before the
// rename into place.
std::string temporaryPathFor(const std::string& path);

// channels: 1 (grey) or 4 (RGBA); rows top to bottom, rowBytes apart. The bytes
// go out as they are: no premultiplication, no gamma change. Returns false, with
// the reason in why, when the file cannot be written.
bool writePngFile(const std::string& path, const std::uint8_t* pixels, int width, int height, int channels,
                  int rowBytes, std::string& why);
