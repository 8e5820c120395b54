#include "render/level_target.h"

#include <optional>

#include "app/game_state.h"
#include "app/replay_tape.h"
#include "app/sound_cues.h"
#include "platform/gl.h"
#include "platform/portable_math.h"
#include "platform/random.h"
#include "render/lens_mask.h"
#include "render/primitives.h"
#include "render/scene_target.h"

namespace {

constexpr int PATTERN_COUNT = 7;
constexpr float PATTERN_SIX_MAX_SIZE = 512.0f;
constexpr float BONUS_SPRITE_SIZE = 32.0f;
constexpr float MARKER_HALF_SIZE = 32.0f;
constexpr float ARROW_SIZE = 20.0f;

// Set by placeLevelTarget, taken up by the frame's drawLevelTarget.
std::optional<LensPlacement> pendingPlacement;

// The clock is read afresh for every term, so the motion follows real time
// whatever the frame rate. The counter is signed and wraps; sinDegrees reduces
// the angle to one turn first, which keeps the sine accurate for any counter
// value.
double clockDegrees(double degreesPerMillisecond)
{
    return degreesPerMillisecond * static_cast<double>(tapedMilliseconds());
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
        playSound(SOUND_BONUS, x);
    }
}

}  // namespace

LensPlacement placeLevelTarget()
{
    const float centreX = static_cast<float>(game.centerX);
    const float centreY = static_cast<float>(game.centerY);
    TargetPosition target{centreX, centreY};
    TargetPosition extra{};
    bool hasExtra = false;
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
        extra = {124.0f, game.playerPaddleY};
        hasExtra = true;
        break;
    case 5:
        target = {game.ballX, game.ballY};
        break;
    default:
        // Two large lenses sweeping the screen would cover all of it.
        if (game.targetSize > PATTERN_SIX_MAX_SIZE) game.targetSize = PATTERN_SIX_MAX_SIZE;
        target.x = swingCos(game.centerX, 400.0, 0.15);
        target.y = swingSin(game.centerY, 200.0, 0.1);
        extra = {swingSin(game.centerX, 200.0, 0.1), swingSin(game.centerY, 200.0, 0.15)};
        hasExtra = true;
        break;
    }
    LensPlacement placement;
    if (hasExtra) placement.centres[placement.count++] = extra;
    placement.centres[placement.count++] = target;
    placement.halfSize = game.targetSize;
    pendingPlacement = placement;
    return placement;
}

void forgetLevelTargetPlacement()
{
    pendingPlacement.reset();
}

TargetPosition drawLevelTarget()
{
    const LensPlacement placement = pendingPlacement ? *pendingPlacement : placeLevelTarget();
    pendingPlacement.reset();

    // The glass program from the glass pass stays in use: the target is a lens
    // tinted by twice the bottom colour.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, spriteTextureA);
    glColor4f(2.0f * game.tintB.r, 2.0f * game.tintB.g, 2.0f * game.tintB.b, 1.0f);
    for (int i = 0; i < placement.count; ++i) {
        const TargetPosition& lens = placement.centres[i];
        const bool trimmed = maskClearLensCorners(lens.x, lens.y, placement.halfSize);
        drawSpriteQuad(lens.x, lens.y, placement.halfSize);
        if (trimmed) unmaskClearLensCorners(lens.x, lens.y, placement.halfSize, i + 1 < placement.count);
    }
    return placement.centres[placement.count - 1];
}

void updateBonusEffect(float targetX, float targetY)
{
    // Seven hits in one rally; more hits while it runs change nothing.
    if (game.rallyHits > 6 && game.bonusState == 0) {
        game.bonusState = 1;
        game.bonusFade = 1.0f;
        playSound(SOUND_LIGHTNING, targetX);
    }
    if (game.bonusState == 1) drawAppearingBonus(targetX, targetY);
    // Also in the frame the lightning ended.
    if (game.bonusState == 2) drawCollectableBonus(targetX, targetY);
}
