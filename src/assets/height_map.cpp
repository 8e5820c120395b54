// Placeholder until this part of the game is built.
#include "assets/height_map.h"
#include "app/game_state.h"

std::vector<float> heightMap;
void createHeightMap() { heightMap.assign(static_cast<std::size_t>(game.screenWidth * game.screenHeight + game.screenWidth + 1), 0.0f); }
void fillHeightMapColumn(float) {}
void generateHeightMap() { createHeightMap(); }
