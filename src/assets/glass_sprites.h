// The two glass lens normal maps computed at start-up: sprite A is round (the
// level target), sprite B a rounded square (the bonus sprites).
#pragma once

#include <cstdint>

#include "core/image_buffer.h"

extern ImageBuffer spriteImageA;
extern ImageBuffer spriteImageB;

// One texel of either lens as the ARGB word that goes to WritePixel.
std::uint32_t glassSpriteTexel(int x, int y, bool roundedSquare);

// Creates and fills both 256 x 256 images. Uses no random numbers.
void generateGlassSprites();
