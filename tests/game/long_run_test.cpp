// A ball that has been sped up by a very long rally: the game goes on sanely,
// with finite numbers, and the next point brings back the serve speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/game_state.h"
#include "app/main_loop.h"
#include "platform/clock.h"
#include "support/game_invariants.h"
#include "support/game_setup.h"
#include "support/gl_test.h"
#include "support/input_events.h"

TEST(LongRunTest, AVeryFastBallStaysFiniteAndTheNextServeIsNormal)
{
    DriveClock(5000);
    startTestGame(31);
    acceptOnlyInjectedInput();
    drawOnlyOnePixel();  // only the numbers matter here
    // 1.5375 per boosted hit: 1e9 after about 40 such hits, 1e35 after about 180.
    for (const float speed : {1.0e3f, 1.0e9f, 1.0e20f, 1.0e35f}) {
        game.serveCountdown = 16;
        game.ballX = 300.0f;
        game.ballY = 384.0f;
        game.ballVX = -speed;
        game.ballVY = 0.0f;
        game.cpuPaddleY = 384.0f;
        bool served = false;
        for (int frame = 0; frame < 300; ++frame) {
            const float y = std::isfinite(game.ballY) ? std::clamp(game.ballY, -500.0f, 1300.0f) : 384.0f;
            pushMouseMotion(100, static_cast<int>(y));
            pushMouseButton(SDL_BUTTON_LEFT, true);  // every return boosted
            ASSERT_TRUE(runFrame());
            ASSERT_TRUE(gameInvariantsHold(game)) << "speed " << speed << ", frame " << frame;
            served |= game.serveCountdown == 128;
        }
        EXPECT_TRUE(served) << "speed " << speed << ": no point was scored";
        EXPECT_LT(std::hypot(game.ballVX, game.ballVY), 100.0f) << "speed " << speed;
    }
}
