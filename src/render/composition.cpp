#include "render/composition.h"

#include <cmath>

#include "app/game_state.h"
#include "platform/gl.h"
#include "platform/input.h"
#include "platform/presentation.h"
#include "render/glass_shader.h"
#include "render/primitives.h"
#include "render/scene_target.h"

namespace {

constexpr float PADDLE_INSET = 100.0f;  // centre x of each paddle from its screen edge
constexpr float PADDLE_HALF_HEIGHT = 64.0f;
constexpr int PADDLE_HALF_WIDTH = 24;
constexpr int BALL_IN_PLAY_SIZE = 16;
constexpr float SERVE_START_SIZE = 128.0f;

void drawPowerMarker()
{
    // Glows red along the face of the player's paddle and fades out 20 pixels
    // into the playfield.
    const float top = game.playerPaddleY - PADDLE_HALF_HEIGHT;
    const float bottom = game.playerPaddleY + PADDLE_HALF_HEIGHT;
    glBegin(GL_QUADS);
    glColor4f(0.6f, 0.0f, 0.0f, 1.0f);
    glVertex2f(124.0f, top);
    glVertex2f(124.0f, bottom);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glVertex2f(144.0f, bottom);
    glVertex2f(144.0f, top);
    glEnd();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

}  // namespace

void beginScenePass()
{
    // The clear colour is never set: both clears give transparent black.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, sceneTarget.sceneFramebuffer);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Each fragment becomes source * (source + destination): the gradient over
    // black ends up squared, and a bar b over a gradient value g gives b * (b + g).
    glBlendFunc(GL_SRC_COLOR, GL_SRC_COLOR);
    glUseProgram(0);
    // Nothing bound on either unit: the whole scene is untextured. Unit 1 stays
    // active, and texturing is enabled on unit 0 only.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);

    drawGradientBackground(game.tintA, game.tintB);
    glColor4f(0.5f * game.tintA.r, 0.5f * game.tintA.g, 0.5f * game.tintA.b, 1.0f);
    drawGridBars();
}

void finishScenePass()
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawPaddleQuad(PADDLE_INSET, game.playerPaddleY, PADDLE_HALF_HEIGHT, PADDLE_HALF_WIDTH);
    // The computer's paddle turns its white side to the playfield.
    drawPaddleQuad(static_cast<float>(game.screenWidth) - PADDLE_INSET, game.cpuPaddleY, PADDLE_HALF_HEIGHT,
                   -PADDLE_HALF_WIDTH);

    // Additive for the rest of the scene: marker, ball and glows light it up.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    if (MouseButtonDown(1)) drawPowerMarker();

    // During a serve the ball starts large and fully transparent, then shrinks
    // and fades in until it is in play.
    if (game.serveCountdown > BALL_IN_PLAY_SIZE) {
        const float fadeIn = (SERVE_START_SIZE - static_cast<float>(game.serveCountdown)) / SERVE_START_SIZE;
        const float alpha = static_cast<float>(std::pow(static_cast<double>(fadeIn), 2.0));
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
    }
    const float ballSize = static_cast<float>(game.serveCountdown);
    drawSpriteQuad(game.ballX, game.ballY, ballSize);
    for (int rings = 4; rings >= 2; --rings)
        drawGlow(game.ballX, game.ballY, static_cast<float>(rings * game.serveCountdown), game.ballPulse);

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, FrameFramebuffer());
}

void drawGlassPasses()
{
    const float width = static_cast<float>(game.screenWidth);
    const float height = static_cast<float>(game.screenHeight);

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(0);

    // The plain copy. The target's first row holds the bottom of the scene, so
    // t runs from 1 at the top of the window to 0 at the bottom.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneTarget.sceneTexture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, height);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(width, height);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(width, 0.0f);
    glEnd();

    // The glass pass over it. Where the normal map's alpha is 0 the alpha test
    // drops the fragment and the plain copy shows through.
    glUseProgram(glassProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, backgroundNormalTexture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sceneTarget.sceneTexture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The zoom is half the side of the map's region around its centre that is
    // stretched over the window; the map's first row is towards the top.
    const float zoom = game.backgroundZoom;
    const float low = 0.5f - zoom;
    const float high = 0.5f + zoom;
    glBegin(GL_QUADS);
    glTexCoord2f(low, low);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(low, high);
    glVertex2f(0.0f, height);
    glTexCoord2f(high, high);
    glVertex2f(width, height);
    glTexCoord2f(high, low);
    glVertex2f(width, 0.0f);
    glEnd();
    // The level target carries on from here: glass program in use, unit 1 active.
}

void endGlassComposition()
{
    glUseProgram(0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
