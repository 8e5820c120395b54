// A whole file's bytes, to compare what a program wrote.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

// Read in one go: the asset tool's pictures are megabytes, and a character at
// a time through the stream costs seconds in the sanitizer build. A file that
// cannot be read gives no bytes.
inline std::string slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}
