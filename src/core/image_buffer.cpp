#include "core/image_buffer.h"

ImageBuffer CreateImageBuffer(int width, int height, int format, int alignment)
{
    // The game asks only for what it can use (its sizes and format are its
    // own constants); anything else is an empty image, never memory it does
    // not own.
    assert(format == IMAGE_FORMAT_RGBA8 && width > 0 && height > 0 && alignment > 0);
    if (format != IMAGE_FORMAT_RGBA8 || width <= 0 || height <= 0 || alignment <= 0) return {};
    ImageBuffer image;
    image.width = width;
    image.height = height;
    image.format = format;
    // Four bytes a pixel keep every row aligned to 4; pad for larger alignments.
    image.pitch = (4 * width + alignment - 1) / alignment * alignment;
    // Zeroed rather than left as it comes: texels the generators never write
    // (row 0 and column 0 of the background map) get a defined alpha of 0.
    image.pixels.assign(static_cast<std::size_t>(image.pitch) * height, 0);
    return image;
}
