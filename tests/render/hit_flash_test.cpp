/*
 * Moves the ball ten pixels left onto the player's paddle with one update, then draws the
 * resulting flash and reads back the blend state and the glow's pixels.
 */
#include "render/hit_flash.h"
#include "game/ball.h"
#include "game/game_state.h"
#include "platform/gl.h"
#include "support/gl_test.h"

namespace {

using HitFlashTest = GLTest;

TEST_F(HitFlashTest, AddsIntoTheBoundTarget)
{
    game.playerPaddleY = 384.0f;
    game.serveCountdown = 16;
    game.ballX = 135.0f;
    game.ballY = 384.0f;
    game.ballVX = -10.0f;
    game.ballVY = 0.0f;
    updateBall();
    // Begins with a replacing blend, so the additive one read below must come from the draw call.
    glBlendFunc(GL_ONE, GL_ZERO);
    drawBallHitFlashes();
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE);
    // Intensity 0.1 at the centre of an 80 px glow where the ball met the paddle.
    const auto centre = readPixel(125, 384);
    EXPECT_EQ(centre[0], 0);
    EXPECT_NEAR(centre[1], 13, 2);
    EXPECT_NEAR(centre[2], 26, 2);
    EXPECT_EQ(readPixel(125 + 81, 384)[2], 0);
}

}  // namespace
