/*
 * Moves game.bonusState round a cycle: a long rally takes it from 0 to 1, the fade from 1 to 2,
 * and the ball's touch back to 0. The fade and the touch do not test the state themselves, so the
 * caller has to pick the one that fits the stage. The bolt angles change no game state but feed
 * the drawing's digest.
 */
#include "game/bonus.h"

#include "core/portable_math.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/replay_tape.h"
#include "game/sound_cues.h"
#include "game/target_motion.h"

namespace {
constexpr float MARKER_HALF_SIZE = 32.0f;
}  // namespace

BoltAngles bonusBoltAngles(float spoke)
{
    // Each draw has a statement of its own, which fixes its order against the clock read.
    const int shiftX = RandomInt(0, 30);
    const float alpha =
        static_cast<float>(static_cast<double>(static_cast<float>(shiftX) + spoke) + clockDegrees(0.05));
    const float sinAlpha = static_cast<float>(sinDegrees(alpha));
    const int shiftY = RandomInt(0, 30);
    const float beta = static_cast<float>(static_cast<double>(static_cast<float>(shiftY) + spoke) + clockDegrees(0.05));
    const float cosBeta = static_cast<float>(cosDegrees(beta));
    addToDrawingDigest(sinAlpha);
    addToDrawingDigest(cosBeta);
    return {sinAlpha, cosBeta};
}

void startBonusWhenEarned(float targetX)
{
    // Seven hits in one rally; more hits while it runs change nothing.
    if (game.rallyHits > 6 && game.bonusState == 0) {
        game.bonusState = 1;
        game.bonusFade = 1.0f;
        playSound(SOUND_LIGHTNING, targetX);
    }
}

void fadeBonusLightning()
{
    // Tested before this frame's decay, so the last lightning frame also shows
    // the marker.
    if (game.bonusFade < 0.1f) game.bonusState = 2;
    // From 1.0 the 23rd call is the first to find less than 0.1 (0.9^22 is about 0.098).
    game.bonusFade = game.bonusFade * 0.9f;
}

void collectBonusMarker(float x, float y)
{
    if (game.ballX > x - MARKER_HALF_SIZE && game.ballX < x + MARKER_HALF_SIZE && game.ballY > y - MARKER_HALF_SIZE &&
        game.ballY < y + MARKER_HALF_SIZE) {
        game.ballGravity = game.ballGravity + 0.5f;
        game.bonusState = 0;
        // Left above 6, the count would start the lightning again at once.
        game.rallyHits = 0;
        playSound(SOUND_BONUS, x);
    }
}
