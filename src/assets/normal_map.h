// The background normal map, from backward differences of the height map.
#pragma once

#include <cstdint>
#include <vector>

#include "core/image_buffer.h"

extern ImageBuffer backgroundNormalImage;

// Encodes a unit normal as the map stores it (alpha 255).
std::uint32_t encodeBackgroundNormal(float nx, float ny, float nz);

// Creates backgroundNormalImage for the screen. Row 0 and column 0 are never
// computed and stay zero (alpha 0).
void createNormalMap();

// Fills the column at px (1 .. screenWidth - 1) from the heights. Pure: draws nothing.
void fillNormalMapColumn(const std::vector<float>& heights, float px);

// Creates and fills the whole map.
void computeNormalMap(const std::vector<float>& heights);
