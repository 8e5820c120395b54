/*
 * Adds one faint glow per recorded flash; once any is drawn, the additive blend function stays
 * set.
 */
#include "render/hit_flash.h"

#include "game/ball.h"
#include "platform/gl.h"
#include "render/primitives.h"

void drawBallHitFlashes()
{
    for (int i = 0; i < ballHitFlashes.count; ++i) {
        const HitFlash& flash = ballHitFlashes.flashes[i];
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        drawGlow(flash.x, flash.y, flash.radius, 0.1f);
    }
}
