#include "render/level_target.h"

#include "game/bonus.h"
#include "game/game_state.h"
#include "platform/gl.h"
#include "render/lens_mask.h"
#include "render/primitives.h"
#include "render/scene_target.h"

namespace {

constexpr float BONUS_SPRITE_SIZE = 32.0f;
constexpr float MARKER_HALF_SIZE = 32.0f;
constexpr float ARROW_SIZE = 20.0f;

// One lightning bolt of the ring, pointing where the rules' angles say.
void drawBonusBolt(float x, float y, float spoke)
{
    const BoltAngles angles = bonusBoltAngles(spoke);
    const float sinAlpha = angles.sinAlpha;
    const float cosBeta = angles.cosBeta;

    const int jitter = static_cast<int>(20.0f + 30.0f * game.bonusFade);
    // From just inside the target's rim in to the edge of the growing sprite.
    const float outer = 0.9f * game.targetSize;
    const float inner = BONUS_SPRITE_SIZE * (1.0f - game.bonusFade);
    drawLightningBolt(x + outer * sinAlpha, y + outer * cosBeta, x + inner * sinAlpha, y + inner * cosBeta, jitter);
}

}  // namespace

void drawBonusLightning(float x, float y)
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
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void drawBonusMarker(float x, float y)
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
}

void drawLevelTarget(const LensPlacement& placement)
{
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
}
