#include "game/ball.h"

#include <cmath>

#include "core/random.h"
#include "game/game_state.h"
#include "game/replay_tape.h"
#include "game/sound_cues.h"

namespace {

constexpr int IN_PLAY = 16;
constexpr int SERVE_START = 128;
// Distances from the paddle's own screen edge.
constexpr int PADDLE_FACE = 132;
constexpr int PADDLE_PLANE = 100;
constexpr float HIT_HALF_HEIGHT = 80.0f;

// The squares and the root are worked out in double and the length kept as a
// float, like every game quantity. Float squares would overflow long before the
// speed itself leaves the float range.
float length(float x, float y)
{
    const double dx = x;
    const double dy = y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// The answer to a hit on either paddle. `speed` is the speed the ball had at the
// start of this frame's straightening.
void returnBall(float speed, float paddleY, bool boosted)
{
    // A flash where the ball met the paddle, for the drawing.
    if (ballHitFlashes.count < 2)
        ballHitFlashes.flashes[ballHitFlashes.count++] = {game.ballX, game.ballY,
                                                          static_cast<float>(game.serveCountdown * 5)};
    game.ballPulse = 0.8f;

    // Reflect and step back out by one frame's travel.
    game.ballVX = -game.ballVX;
    game.ballX = game.ballX + game.ballVX;

    // Unit direction, bent by where on the paddle the ball struck: the ends send
    // it off at up to about 1.11 vertical units per horizontal one.
    game.ballVX = game.ballVX / speed;
    game.ballVY = game.ballVY / speed;
    game.ballVY = game.ballVY + (game.ballY - paddleY) / 72.0f;

    float gain = speed * 1.025f / length(game.ballVX, game.ballVY);
    if (boosted) gain = gain * 1.5f;
    game.ballVX = game.ballVX * gain;
    game.ballVY = game.ballVY * gain;
}

}  // namespace

BallHitFlashes ballHitFlashes;

void serveReset()
{
    game.ballX = static_cast<float>(game.centerX);
    game.ballY = static_cast<float>(game.centerY);
    game.ballVX = -10.0f;
    game.ballVY = 1.0f;
    game.serveCountdown = SERVE_START;
    game.rallyHits = 0;
    game.bonusState = 0;
    game.ballGravity = 0.0f;
}

void updateBall()
{
    ballHitFlashes.count = 0;
    if (game.serveCountdown == IN_PLAY) {
        game.ballX = game.ballX + game.ballVX;
        game.ballY = game.ballY + game.ballVY;
        if (game.ballGravity != 0.0f) {
            game.ballVY = game.ballVY + game.ballGravity;
            game.ballGravity = game.ballGravity * 0.9995f;
        }
        if (game.ballGravity < 0.01f) game.ballGravity = 0.0f;
    } else {
        game.serveCountdown = game.serveCountdown - 1;
        if (game.serveCountdown == IN_PLAY) playSound(SOUND_SERVE, game.ballX);
    }

    game.ballPulse = game.ballPulse * (0.5f + 0.5f * (1.0f - game.ballPulse));

    // The path flattens a little every frame, serving or not, at unchanged speed.
    const float speed = length(game.ballVX, game.ballVY);
    game.ballVY = game.ballVY * 0.99f;
    const float keep = speed / length(game.ballVX, game.ballVY);
    game.ballVX = game.ballVX * keep;
    game.ballVY = game.ballVY * keep;

    // The window along x runs from the paddle plane shifted by one frame's travel
    // (exclusive) to the face (inclusive), so a ball crossing the face is caught
    // in that very frame whatever its speed. Direction is not looked at.
    if (game.ballX <= static_cast<float>(PADDLE_FACE) && game.ballX > static_cast<float>(PADDLE_PLANE) + game.ballVX &&
        game.ballY > game.playerPaddleY - HIT_HALF_HEIGHT && game.ballY < game.playerPaddleY + HIT_HALF_HEIGHT) {
        const bool boosted = tapedMouseButtonDown(1);
        returnBall(speed, game.playerPaddleY, boosted);
        // The notes climb with the player's own strokes: every other hit of the rally.
        playSound(boosted ? SOUND_BOOSTED_HIT : SOUND_PLAYER_HIT, game.ballX, game.rallyHits / 2);
        // The computer's reflexes change from one stroke to the next.
        game.cpuDamping = RandomFloat() * 0.48f;
        game.rallyHits = static_cast<std::uint8_t>(game.rallyHits + 1);
    }
    if (game.ballX >= static_cast<float>(game.screenWidth - PADDLE_FACE) &&
        game.ballX < static_cast<float>(game.screenWidth - PADDLE_PLANE) + game.ballVX &&
        game.ballY > game.cpuPaddleY - HIT_HALF_HEIGHT && game.ballY < game.cpuPaddleY + HIT_HALF_HEIGHT) {
        returnBall(speed, game.cpuPaddleY, false);
        playSound(SOUND_CPU_HIT, game.ballX);
        game.rallyHits = static_cast<std::uint8_t>(game.rallyHits + 1);
    }

    // At most one point a frame: the first reset puts the ball back at the centre.
    if (game.ballX > static_cast<float>(game.screenWidth)) {
        game.playerScore = game.playerScore + 1;
        playSound(SOUND_POINT_WON, static_cast<float>(game.screenWidth));
        serveReset();
    }
    if (game.ballX < 0.0f) {
        game.cpuScore = game.cpuScore + 1;
        playSound(SOUND_POINT_LOST, 0.0f);
        serveReset();
    }

    if (game.ballY > static_cast<float>(game.screenHeight) || game.ballY < 0.0f) {
        game.ballVY = -game.ballVY;
        game.ballY = game.ballY + game.ballVY;
        playSound(SOUND_WALL_BOUNCE, game.ballX);
    }
}
