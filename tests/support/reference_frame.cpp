#include "support/reference_frame.h"

#include <cmath>

#include "app/main_loop.h"
#include "core/portable_math.h"
#include "core/random.h"
#include "game/game_state.h"
#include "platform/clock.h"
#include "platform/gl.h"
#include "platform/input.h"
#include "render/composition.h"
#include "render/glass_shader.h"
#include "render/primitives.h"
#include "render/scene_target.h"

// The stages as they stood, line for line: every pass over the whole window.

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

void referenceBeginScenePass()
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

void referenceFinishScenePass()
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

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void referenceDrawGlassPasses()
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

void referenceEndGlassComposition()
{
    glUseProgram(0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

namespace {

constexpr int PATTERN_COUNT = 7;
constexpr float PATTERN_SIX_MAX_SIZE = 512.0f;
constexpr float BONUS_SPRITE_SIZE = 32.0f;
constexpr float MARKER_HALF_SIZE = 32.0f;
constexpr float ARROW_SIZE = 20.0f;

// The clock is read afresh for every term, so the motion follows real time
// whatever the frame rate.
double clockDegrees(double degreesPerMillisecond)
{
    return degreesPerMillisecond * static_cast<double>(Milliseconds());
}

// centre + amplitude * sin(rate * t), worked out in double and kept as a float.
float swingSin(int centre, double amplitude, double rate)
{
    return static_cast<float>(static_cast<double>(centre) + amplitude * sinDegrees(clockDegrees(rate)));
}

float swingCos(int centre, double amplitude, double rate)
{
    return static_cast<float>(static_cast<double>(centre) + amplitude * cosDegrees(clockDegrees(rate)));
}

// One lightning bolt of the ring, shifted by `spoke` degrees plus a random 0..30
// separately for its x and its y.
void drawBonusBolt(float x, float y, float spoke)
{
    const int shiftX = RandomInt(0, 30);
    const float alpha =
        static_cast<float>(static_cast<double>(static_cast<float>(shiftX) + spoke) + clockDegrees(0.05));
    const float sinAlpha = static_cast<float>(sinDegrees(alpha));
    const int shiftY = RandomInt(0, 30);
    const float beta = static_cast<float>(static_cast<double>(static_cast<float>(shiftY) + spoke) + clockDegrees(0.05));
    const float cosBeta = static_cast<float>(cosDegrees(beta));

    const int jitter = static_cast<int>(20.0f + 30.0f * game.bonusFade);
    // From just inside the target's rim in to the edge of the growing sprite.
    const float outer = 0.9f * game.targetSize;
    const float inner = BONUS_SPRITE_SIZE * (1.0f - game.bonusFade);
    drawLightningBolt(x + outer * sinAlpha, y + outer * cosBeta, x + inner * sinAlpha, y + inner * cosBeta, jitter);
}

void drawAppearingBonus(float x, float y)
{
    glBlendFunc(GL_ONE, GL_ONE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, spriteTextureB);
    // Still through the glass program: a bluish lens growing from nothing.
    glColor4f(0.2f, 0.5f, 1.0f, 1.0f);
    drawSpriteQuad(x, y, BONUS_SPRITE_SIZE * (1.0f - game.bonusFade));

    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    for (float spoke = 0.0f; spoke < 360.0f; spoke = spoke + 12.0f) drawBonusBolt(x, y, spoke);

    // Tested before this frame's decay, so the last lightning frame also shows
    // the marker.
    if (game.bonusFade < 0.1f) game.bonusState = 2;
    game.bonusFade = game.bonusFade * 0.9f;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void drawCollectableBonus(float x, float y)
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, spriteTextureB);
    glColor4f(1.0f, 1.0f, 0.1f, 1.0f);
    // Through whatever program is current: the glass one, except in the frame the
    // lightning ended, where it has already been put aside.
    drawSpriteQuad(x, y, MARKER_HALF_SIZE);

    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // A double arrowhead pointing down at and below the target's centre.
    glBegin(GL_TRIANGLES);
    glVertex2f(x - ARROW_SIZE, y - ARROW_SIZE);
    glVertex2f(x + ARROW_SIZE, y - ARROW_SIZE);
    glVertex2f(x, y);
    glVertex2f(x - ARROW_SIZE, y);
    glVertex2f(x + ARROW_SIZE, y);
    glVertex2f(x, y + ARROW_SIZE);
    glEnd();

    if (game.ballX > x - MARKER_HALF_SIZE && game.ballX < x + MARKER_HALF_SIZE && game.ballY > y - MARKER_HALF_SIZE &&
        game.ballY < y + MARKER_HALF_SIZE) {
        game.ballGravity = game.ballGravity + 0.5f;
        game.bonusState = 0;
        game.rallyHits = 0;
    }
}

}  // namespace

TargetPosition referenceDrawLevelTarget()
{
    // The glass program from the glass pass stays in use: the target is a lens
    // tinted by twice the bottom colour.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, spriteTextureA);
    glColor4f(2.0f * game.tintB.r, 2.0f * game.tintB.g, 2.0f * game.tintB.b, 1.0f);

    const float centreX = static_cast<float>(game.centerX);
    const float centreY = static_cast<float>(game.centerY);
    TargetPosition target{centreX, centreY};
    switch (game.level % PATTERN_COUNT) {
    case 0:
        break;
    case 1:
        target.y = swingSin(game.centerY, 300.0, 0.1);
        break;
    case 2:
        target.x = swingSin(game.centerX, 400.0, 0.1);
        break;
    case 3:
        target.x = swingSin(game.centerX, 400.0, 0.1);
        target.y = swingSin(game.centerY, 200.0, 0.15);
        break;
    case 4:
        // One lens on the face of each paddle.
        target = {static_cast<float>(game.screenWidth - 124), game.cpuPaddleY};
        drawSpriteQuad(124.0f, game.playerPaddleY, game.targetSize);
        break;
    case 5:
        target = {game.ballX, game.ballY};
        break;
    default: {
        // Two large lenses sweeping the screen would cover all of it.
        if (game.targetSize > PATTERN_SIX_MAX_SIZE) game.targetSize = PATTERN_SIX_MAX_SIZE;
        target.x = swingCos(game.centerX, 400.0, 0.15);
        target.y = swingSin(game.centerY, 200.0, 0.1);
        const float extraX = swingSin(game.centerX, 200.0, 0.1);
        const float extraY = swingSin(game.centerY, 200.0, 0.15);
        drawSpriteQuad(extraX, extraY, game.targetSize);
        break;
    }
    }
    drawSpriteQuad(target.x, target.y, game.targetSize);
    return target;
}

void referenceUpdateBonusEffect(float targetX, float targetY)
{
    // Seven hits in one rally; more hits while it runs change nothing.
    if (game.rallyHits > 6 && game.bonusState == 0) {
        game.bonusState = 1;
        game.bonusFade = 1.0f;
    }
    if (game.bonusState == 1) drawAppearingBonus(targetX, targetY);
    // Also in the frame the lightning ended.
    if (game.bonusState == 2) drawCollectableBonus(targetX, targetY);
}

void drawReferenceFrame()
{
    referenceBeginScenePass();
    referenceFinishScenePass();
    referenceDrawGlassPasses();
    const TargetPosition target = referenceDrawLevelTarget();
    referenceUpdateBonusEffect(target.x, target.y);
    referenceEndGlassComposition();
}

void drawGameFrame()
{
    beginScenePass();
    finishScenePass();
    const TargetPosition target = drawGlassAndLenses();
    updateBonusEffect(target.x, target.y);
    endGlassComposition();
}
