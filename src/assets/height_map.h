// The screen-sized landscape that the background glass is moulded from.
#pragma once

#include <vector>

// screenWidth * screenHeight heights, then screenWidth + 1 zeros that are never read.
extern std::vector<float> heightMap;

// Sizes heightMap for the screen and zeroes it.
void createHeightMap();

// Fills the column at px (0 .. screenWidth - 1). Pure: draws nothing.
void fillHeightMapColumn(float px);

// The random draws (assets/noise.h), then every column.
void computeHeightMap();
