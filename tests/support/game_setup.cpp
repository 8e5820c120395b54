#include "support/game_setup.h"

#include "app/game_state.h"
#include "app/startup.h"
#include "assets/glass_sprites.h"
#include "assets/height_map.h"
#include "assets/normal_map.h"
#include "platform/gl.h"
#include "platform/input.h"
#include "platform/random.h"
#include "support/gl_test.h"

void startTestGame(std::int32_t seed)
{
    openTestWindow();
    resetGameState();
    generateGlassSprites();
    SeedRandom(seed);
    computeHeightMap();
    computeNormalMap(heightMap);

    glActiveTexture(GL_TEXTURE0);
    createGameGLObjects();
    setStartingState();
    SetMouseVisible(false);
    MoveMouse(100, game.centerY);
}
