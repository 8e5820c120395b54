#include "png_file.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

std::string temporaryPathFor(const std::string& path)
{
    const std::filesystem::path target(path);
    std::string name = ".";
    name += target.filename().string();
    name += ".tmp-";
    name += std::to_string(getpid());
    return (target.parent_path() / name).string();
}

bool writePngFile(const std::string& path, const std::uint8_t* pixels, int width, int height, int channels,
                  int rowBytes, std::string& why)
{
    const std::string temporary = temporaryPathFor(path);

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_GRAY;
    if (png_image_write_to_file(&image, temporary.c_str(), 0, pixels, rowBytes, nullptr) == 0) {
        why = image.message;
        png_image_free(&image);
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        why = std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
