// Where an uploaded texture is less than fully opaque. Through the glass pass
// the window shows the plain copy of the scene only where the filtered alpha of
// the glass falls short of 1, so the composition lays the copy only where such
// texels can reach.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gl.h"
#include "core/image_buffer.h"

struct AlphaCoverage {
    int width = 0;
    int height = 0;
    // Every texel with alpha below 255 lies in a marked row or a marked column
    // (1 marks; row 0 is the image's first row).
    std::vector<std::uint8_t> seeThroughRows;
    std::vector<std::uint8_t> seeThroughColumns;
    // Per row, the longest run [start, end) of fully opaque texels (empty
    // where start == end). A lens drawn with the texture replaces what lies
    // under it wherever its lookups stay inside these runs.
    std::vector<int> opaqueStart;
    std::vector<int> opaqueEnd;
    // Per row, from the first texel with alpha above 0 to just past the last
    // (empty where start == end). Outside it a lens is clear.
    std::vector<int> visibleStart;
    std::vector<int> visibleEnd;
};

// Works out the coverage of the image just uploaded as `texture`, replacing
// whatever an earlier texture of that name had.
void recordAlphaCoverage(GLuint texture, const ImageBuffer& image);

// The coverage recorded for `texture`, or nullptr for a texture made some other
// way, whose alpha is then unknown.
const AlphaCoverage* findAlphaCoverage(GLuint texture);

// A linear lookup reads the two texels either side of it. This slack covers the
// rounding of the interpolated coordinate and of the filter's fixed-point
// weights, both far smaller; with it the texels read are taken generously.
inline constexpr double LOOKUP_SLACK = 1.0 / 32.0;
