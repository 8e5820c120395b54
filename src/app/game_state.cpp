/*
 * Fills the shared game record at start-up; setStartingState copies the centre, so
 * computeScreenCentre must have run first.
 */
#include "app/game_state.h"

#include "platform/random.h"

GameState game;

void resetGameState()
{
    game = GameState{};
}

void computeScreenCentre()
{
    // The cast truncates: a width of 1025 gives 512.
    game.centerX = static_cast<int>(static_cast<float>(game.screenWidth) * 0.5f);
    game.centerY = static_cast<int>(static_cast<float>(game.screenHeight) * 0.5f);
}

void setStartingState()
{
    game.ballX = static_cast<float>(game.centerX);
    game.ballY = static_cast<float>(game.centerY);
    game.cpuPaddleY = static_cast<float>(game.centerY);
    game.cpuDamping = RandomFloat() * 0.48f;
    game.tintA = START_TINT_A;
    game.tintB = START_TINT_B;
}
