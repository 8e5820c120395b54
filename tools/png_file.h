// 8-bit PNG pictures for the tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// channels: 1 (grey) or 4 (RGBA); rows top to bottom, rowBytes apart. The bytes
// go out as they are: no premultiplication, no gamma change. The picture is made
// in memory, so that writing it is left to the caller, who can say why a write
// failed. Returns false, with the reason in why, when libpng refuses.
bool encodePng(const std::uint8_t* pixels, int width, int height, int channels, int rowBytes,
               std::vector<std::uint8_t>& png, std::string& why);

// The two below are POSIX's (posix/png_file.cpp): the icon renderer, which
// runs where the game is built, and the asset tool's output set there.

// encodePng into a hidden temporary file beside path, renamed into place only
// when complete, so that a failed run never leaves a truncated file under the
// real name. Returns false, with the system's reason in why, on failure.
bool writePngFile(const std::string& path, const std::uint8_t* pixels, int width, int height, int channels,
                  int rowBytes, std::string& why);

// write(2) until every byte is out, going on after an interrupted call. Returns
// false with errno set on failure.
bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size);
