/*
 * Puts PNG pictures on disk through POSIX calls. The picture is encoded in memory first, so a
 * refusal by libpng touches no file; its bytes then go through the write loop into a temporary,
 * which a rename moves over the target.
 */
#include "png_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/quoted.h"

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size)
{
    // One write may take only part: after 300 of 1000 bytes, the next starts 300 further on with
    // 700 left.
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool writePngFile(const std::string& path, const std::uint8_t* pixels, int width, int height, int channels,
                  int rowBytes, std::string& why)
{
    std::vector<std::uint8_t> png;
    if (!encodePng(pixels, width, height, channels, rowBytes, png, why)) return false;

    const std::filesystem::path target(path);
    std::string name = ".";  // built up step by step: GCC 12 misreads "." + string as an overlapping copy
    name += target.filename().string();
    name += ".tmp-";
    name += std::to_string(getpid());
    // In process 42, out/icon.png gives out/.icon.png.tmp-42: the same folder, since a rename
    // cannot cross filesystems.
    const std::string temporary = (target.parent_path() / name).string();
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        why = "cannot write " + printableQuoted(path) + ": " + std::strerror(error);
        return false;
    }
    const bool written = writeAll(fd, png.data(), png.size());
    // Saved now because close can overwrite errno; a failed write's reason wins over close's.
    const int writeError = errno;
    const bool closed = close(fd) == 0;
    if (!closed || !written) {
        const int error = written ? errno : writeError;
        why = "cannot write " + printableQuoted(path) + ": " + std::strerror(error);
        unlink(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        // Kept before building the message or unlinking can change errno.
        const int error = errno;
        why = "cannot put " + printableQuoted(path) + " in place: " + std::strerror(error);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}
