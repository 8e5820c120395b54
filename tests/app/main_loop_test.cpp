/*
 * Steps the main loop one frame at a time and checks how it pauses and ends. Each test starts from
 * a driven clock and a new game, queues input, then calls runFrame(), which acts on it and returns
 * false to end the loop.
 */
#include <gtest/gtest.h>

#include "game/game_state.h"
#include "app/main_loop.h"
#include "platform/clock.h"
#include "support/game_setup.h"
#include "support/input_events.h"

namespace {

class MainLoopTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        DriveClock(100000);
        startTestGame(12345);
    }
};

}  // namespace

TEST_F(MainLoopTest, TwoPressesOfPBetweenFramesToggleThePauseOnce)
{
    tapKey(SDLK_p);
    tapKey(SDLK_p);
    ASSERT_TRUE(runFrame());
    // Toggling per press would give 0 here.
    EXPECT_EQ(game.paused, 1);
    tapKey(SDLK_p);
    ASSERT_TRUE(runFrame());
    EXPECT_EQ(game.paused, 0);
}

TEST_F(MainLoopTest, PausingFreezesTheSimulationButNotTheFrames)
{
    ASSERT_TRUE(runFrame());
    const int countdown = game.serveCountdown;
    tapKey(SDLK_p);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(runFrame());
    EXPECT_EQ(game.serveCountdown, countdown);
    tapKey(SDLK_p);
    ASSERT_TRUE(runFrame());
    // The unpausing frame itself counts down one step, and the frozen frames are not made up.
    EXPECT_EQ(game.serveCountdown, countdown - 1);
}

TEST_F(MainLoopTest, EscapeOrACloseRequestEndsTheLoopFromEitherState)
{
    struct Case {
        const char* name;
        bool paused;
        bool escape;
    };
    for (const Case c : {Case{"running, Escape", false, true}, Case{"paused, Escape", true, true},
                         Case{"running, close", false, false}, Case{"paused, close", true, false}}) {
        // Set directly because all four cases share one game.
        game.paused = c.paused ? 1 : 0;
        ASSERT_TRUE(runFrame()) << c.name;
        if (c.escape)
            tapKey(SDLK_ESCAPE);
        else
            pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
        EXPECT_FALSE(runFrame()) << c.name;
        EXPECT_TRUE(runFrame()) << c.name << ": the request is consumed";
    }
}
