#include "game/level_flow.h"

#include <cmath>

#include "core/random.h"
#include "game/game_state.h"
#include "game/replay_tape.h"
#include "game/sound_cues.h"
#include "game/target_motion.h"

namespace {

constexpr int KEY_A = 'A';
constexpr int POINTS_PER_LEVEL = 3;
constexpr float TARGET_START_SIZE = 16.0f;
constexpr float TARGET_MAX_SIZE = 768.0f;

// The length of a colour triple, worked out in double and kept as a float.
float tripleLength(float x, float y, float z)
{
    const double dx = x, dy = y, dz = z;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// What a level-up and a game reset both clear.
void clearLevelProgress()
{
    game.playerScore = 0;
    game.cpuScore = 0;
    game.targetSize = TARGET_START_SIZE;
    game.rallyHits = 0;
    game.bonusState = 0;
    game.ballGravity = 0.0f;
}

}  // namespace

void updateLevelGrowth()
{
    if (game.targetSize < TARGET_MAX_SIZE) game.targetSize = game.targetSize + 0.1f;

    const int pattern = game.level % LEVEL_PATTERNS;
    const float zoomGoal = static_cast<float>(pattern) * 0.07f;
    game.backgroundZoom = game.backgroundZoom + (zoomGoal - game.backgroundZoom) * 0.025f;
    // The easing alone would never reach a flat glass.
    if (pattern == 0 && game.backgroundZoom < 0.001f) game.backgroundZoom = 0.0f;
}

void updateLevelStep()
{
    // The key is only asked for when no point earned the level-up, so a press in
    // that frame is kept for the next one.
    bool levelUp = game.playerScore == POINTS_PER_LEVEL;
    if (!levelUp) levelUp = tapedKeyHit(KEY_A) != 0;
    if (levelUp) {
        game.level = game.level + 1;
        game.cpuMaxSpeed = game.cpuMaxSpeed + 4;
        clearLevelProgress();
        rollNewTints();
        playSound(SOUND_LEVEL_UP, static_cast<float>(game.centerX));
    }
    // After the level-up: a third computer point in the frame of an A press has
    // already been cleared by it.
    if (game.cpuScore == POINTS_PER_LEVEL) {
        game.level = 0;
        game.cpuMaxSpeed = 10;
        clearLevelProgress();
        game.tintA = START_TINT_A;
        game.tintB = START_TINT_B;
        playSound(SOUND_GAME_RESET, static_cast<float>(game.centerX));
    }
}

bool tintsFromDraws(float red, float green, float blue, Rgb& tintA, Rgb& tintB)
{
    float a0 = red, a1 = green, a2 = blue;
    const float length = tripleLength(a0, a1, a2);
    if (length == 0.0f) return false;
    a0 = a0 / length;
    a1 = a1 / length;
    a2 = a2 / length;

    // The grey level; the factor sits just under one third.
    const float grey = static_cast<float>(0.3333330460658459 * (static_cast<double>(a0) + a1 + a2));
    float b0 = a0 - grey, b1 = a1 - grey, b2 = a2 - grey;
    const float spread = tripleLength(b0, b1, b2);
    if (spread == 0.0f) return false;
    b0 = b0 / spread;
    b1 = b1 / spread;
    b2 = b2 / spread;

    // The bottom colour lies opposite the top one in red and blue but on the same
    // side in green, which keeps both colours of a level related.
    tintA = {(grey + 0.35f * b0) * 0.8f, (grey + 0.35f * b1) * 0.85f, (grey + 0.35f * b2) * 0.95f};
    tintB = {(grey - 0.35f * b0) * 0.8f, (grey + 0.35f * b1) * 0.8f, (grey - 0.35f * b2) * 0.95f};
    return true;
}

void rollNewTints()
{
    // Draws that give no colour direction would divide by zero: draw again.
    for (;;) {
        const float red = RandomFloat();
        const float green = RandomFloat();
        const float blue = RandomFloat();
        if (tintsFromDraws(red, green, blue, game.tintA, game.tintB)) return;
    }
}
