/*
 * Opens the window first, since the GL call needs its context; the pointer moves last, using
 * game.centerY.
 */
#include "support/game_setup.h"

#include "game/game_state.h"
#include "app/startup.h"
#include "platform/gl.h"
#include "platform/input.h"
#include "support/gl_test.h"

void startTestGame(std::int32_t seed)
{
    openTestWindow();
    resetGameState();
    glActiveTexture(GL_TEXTURE0);
    computeGameFromSeed(seed);
    SetMouseVisible(false);
    MoveMouse(100, game.centerY);
}
