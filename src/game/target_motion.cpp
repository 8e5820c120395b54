#include "game/target_motion.h"

#include "core/portable_math.h"
#include "game/game_state.h"
#include "game/replay_tape.h"

namespace {

constexpr float PATTERN_SIX_MAX_SIZE = 512.0f;

// centre + amplitude * sin(rate * t), worked out in double and kept as a float.
float swingSin(int centre, double amplitude, double rate)
{
    return static_cast<float>(static_cast<double>(centre) + amplitude * sinDegrees(clockDegrees(rate)));
}

float swingCos(int centre, double amplitude, double rate)
{
    return static_cast<float>(static_cast<double>(centre) + amplitude * cosDegrees(clockDegrees(rate)));
}

}  // namespace

// The clock is read afresh for every term, so the motion follows real time
// whatever the frame rate. The counter is signed and wraps; sinDegrees reduces
// the angle to one turn first, which keeps the sine accurate for any counter
// value.
double clockDegrees(double degreesPerMillisecond)
{
    return degreesPerMillisecond * static_cast<double>(tapedMilliseconds());
}

LensPlacement placeLevelTarget()
{
    const float centreX = static_cast<float>(game.centerX);
    const float centreY = static_cast<float>(game.centerY);
    TargetPosition target{centreX, centreY};
    TargetPosition extra{};
    bool hasExtra = false;
    switch (game.level % LEVEL_PATTERNS) {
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
    // What the clock moved is drawn: it counts in the replay's check.
    for (int lens = 0; lens < placement.count; ++lens) {
        addToDrawingDigest(placement.centres[lens].x);
        addToDrawingDigest(placement.centres[lens].y);
    }
    return placement;
}

TargetPosition targetOf(const LensPlacement& placement)
{
    return placement.centres[placement.count - 1];
}
