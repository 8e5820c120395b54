/*
 * Encodes raw 8-bit pixels into a PNG held in the caller's vector with libpng's simplified API:
 * the buffer is sized for the worst case, filled in one call, then trimmed.
 */
#include "png_file.h"

#include <png.h>

#include <cstring>

bool encodePng(const std::uint8_t* pixels, int width, int height, int channels, int rowBytes,
               std::vector<std::uint8_t>& png, std::string& why)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    // Every channel count but 4 is read as one grey byte per pixel.
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_GRAY;
    // The bound is enough for any compression result, so one pass does.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    png.resize(size);
    if (png_image_write_to_memory(&image, png.data(), &size, 0, pixels, rowBytes, nullptr) == 0) {
        why = std::string("cannot encode the picture: ") + image.message;
        png_image_free(&image);
        png.clear();
        return false;
    }
    // The call has lowered size to the bytes really used.
    png.resize(size);
    return true;
}
