// Processor-side RGBA images that become textures.
#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

enum : int { IMAGE_FORMAT_RGBA8 = 6 };

struct ImageBuffer {
    std::vector<std::uint8_t> pixels;  // bytes R, G, B, A per pixel, rows top to bottom
    int width = 0;
    int height = 0;
    int pitch = 0;  // bytes per row
    int format = 0;
};

// Only format 6 (four bytes R, G, B, A) is supported, and an empty image is all
// any other asks get. The contents are zero.
ImageBuffer CreateImageBuffer(int width, int height, int format, int alignment);

// Stores the ARGB word (alpha in bits 24-31, red 16-23, green 8-15, blue 0-7) as
// bytes R, G, B, A at row y, column x. The caller keeps x and y inside the image.
inline void WritePixel(ImageBuffer& image, int x, int y, std::uint32_t argb)
{
    assert(x >= 0 && x < image.width && y >= 0 && y < image.height);
    std::uint8_t* p = image.pixels.data() + static_cast<std::size_t>(y) * image.pitch + 4 * x;
    p[0] = static_cast<std::uint8_t>(argb >> 16);
    p[1] = static_cast<std::uint8_t>(argb >> 8);
    p[2] = static_cast<std::uint8_t>(argb);
    p[3] = static_cast<std::uint8_t>(argb >> 24);
}
