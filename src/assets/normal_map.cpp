// Placeholder until this part of the game is built.
#include "assets/normal_map.h"
#include "app/game_state.h"

ImageBuffer backgroundNormalImage;
std::uint32_t encodeBackgroundNormal(float, float, float) { return 0; }
void createNormalMap() { backgroundNormalImage = CreateImageBuffer(game.screenWidth, game.screenHeight, 6, 4); }
void fillNormalMapColumn(const std::vector<float>&, float) {}
void generateNormalMap(const std::vector<float>&) { createNormalMap(); }
