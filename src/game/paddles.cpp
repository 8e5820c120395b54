#include "game/paddles.h"

#include <cmath>

#include "core/portable_math.h"
#include "game/game_state.h"
#include "game/replay_tape.h"

void updatePlayerPaddle()
{
    // Not clamped: while a button is held the pointer is captured and may report
    // a y outside the window, and the paddle goes there too.
    game.playerPaddleY = static_cast<float>(tapedMouseY());
}

void updateCpuPaddle()
{
    game.cpuPaddleY = game.cpuPaddleY + game.cpuPaddleVY;

    // Aims 10 px below the ball, led by how far the ball lies from the player's
    // paddle, so the computer anticipates the return angle a little.
    const float aim = 10.0f - (game.playerPaddleY - game.ballY) / 12.0f;
    float distance = game.ballY - (game.cpuPaddleY - aim);
    if (game.ballVX < 0.0f) distance = distance * 2.0f;

    // Barely any pull while the ball is on the player's side, rising steeply as it
    // nears this paddle; a higher speed limit lowers the exponent, so the
    // computer wakes up earlier on later levels. The game's own pow, the same on
    // every system.
    const double exponent = 40.0 / static_cast<double>(game.cpuMaxSpeed);
    const float approach = static_cast<float>(
        portablePow(static_cast<double>(game.ballX) / static_cast<double>(game.screenWidth), exponent));
    game.cpuPaddleVY = game.cpuPaddleVY + 0.5f * distance * approach;

    const float maxSpeed = static_cast<float>(game.cpuMaxSpeed);
    if (std::fabs(game.cpuPaddleVY) > maxSpeed)
        game.cpuPaddleVY = maxSpeed * (game.cpuPaddleVY / std::fabs(game.cpuPaddleVY));

    // Only the centre is kept on screen; the velocity is turned away from the
    // edge rather than zeroed, and the damping below shrinks it.
    const float height = static_cast<float>(game.screenHeight);
    if (game.cpuPaddleY > height) {
        game.cpuPaddleVY = -std::fabs(game.cpuPaddleVY);
        game.cpuPaddleY = height;
    }
    if (game.cpuPaddleY < 0.0f) {
        game.cpuPaddleVY = std::fabs(game.cpuPaddleVY);
        game.cpuPaddleY = 0.0f;
    }

    game.cpuPaddleVY = game.cpuPaddleVY * (0.5f + game.cpuDamping);
}
