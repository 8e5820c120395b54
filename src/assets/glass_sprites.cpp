// Placeholder until this part of the game is built.
#include "assets/glass_sprites.h"

ImageBuffer spriteImageA;
ImageBuffer spriteImageB;
std::uint32_t glassSpriteTexel(int, int, bool) { return 0; }
void generateGlassSprites() { spriteImageA = CreateImageBuffer(256, 256, 6, 4); spriteImageB = CreateImageBuffer(256, 256, 6, 4); }
