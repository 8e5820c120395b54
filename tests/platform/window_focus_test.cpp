// The game and the rest of the desktop: another application's window takes the
// focus, its user moves the pointer, and the game keeps its hands off.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "game/game_state.h"
#include "app/main_loop.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "support/desktop_probe.h"
#include "support/game_setup.h"

namespace {

bool operator==(SDL_Point a, SDL_Point b)
{
    return a.x == b.x && a.y == b.y;
}

}  // namespace

TEST(WindowFocus, AnotherWindowKeepsThePointerAndThePauseLastsUntilP)
{
    DriveClock(100000);
    startTestGame(12345);
    const unsigned long gameWindow = gameXWindow();
    ASSERT_NE(gameWindow, 0u);
    const SDL_Rect area = windowOnScreen(gameWindow);

    // With the focus, the running game holds the pointer at its paddle's x.
    putPointer(area.x + 600, area.y + 300);
    ASSERT_TRUE(runFramesUntil([&] { return pointerOnScreen().x == area.x + 100; }))
        << "the game never held the pointer";
    ASSERT_EQ(game.paused, 0);

    // The other application's user clicks into it and moves the pointer; the
    // very next frame of the game already leaves it there and is paused.
    focusWindow(openOtherWindow(1050, 800, 200, 200));
    const SDL_Point theirs{1150, 900};
    putPointer(theirs.x, theirs.y);
    for (int frame = 0; frame < 20; ++frame) {
        ASSERT_TRUE(runFrame());
        ASSERT_EQ(game.paused, 1) << "frame " << frame;
        SDL_Delay(15);  // long enough for SDL's own late report of the lost focus to come in
        const SDL_Point now = pointerOnScreen();
        ASSERT_TRUE(now == theirs) << "frame " << frame << ": pointer moved to " << now.x << "," << now.y;
    }

    // Nor does an explicit placement, as start-up makes, take it from them.
    MoveMouse(100, 384);
    EXPECT_TRUE(pointerOnScreen() == theirs);

    // Back in the game: still paused, the pointer free, until P.
    focusWindow(gameWindow);
    for (int frame = 0; frame < 10; ++frame) {
        ASSERT_TRUE(runFrame());
        SDL_Delay(25);
    }
    EXPECT_EQ(game.paused, 1);
    EXPECT_TRUE(pointerOnScreen() == theirs);

    typeKeys("p");
    EXPECT_TRUE(runFramesUntil([] { return game.paused == 0; })) << "P did not resume";
    // Running again, the game holds the pointer once more.
    EXPECT_TRUE(runFramesUntil([&] { return pointerOnScreen().x == area.x + 100; }));
}

// The focus can go while a frame is drawn: after the frame has looked and
// found the game in play, and the window system's news of it taken in later in
// the same frame, so no news is left to wake a loop that sleeps. The game must
// still come back paused, however long the player was away.
TEST(WindowFocus, FocusLostBetweenFramesStillPausesTheGame)
{
    DriveClock(100000);
    startTestGame(12345);
    const unsigned long gameWindow = gameXWindow();
    ASSERT_NE(gameWindow, 0u);
    ASSERT_TRUE(runFramesUntil([] { return !WindowOutOfPlay(); })) << "the game never came into play";
    ASSERT_TRUE(runFrame());
    ASSERT_EQ(game.paused, 0);

    focusWindow(openOtherWindow(1050, 800, 200, 200));
    // The rest of the frame reads the keys, and with them the news.
    for (int waited = 0; waited < 5000 && SDL_GetKeyboardFocus() != nullptr; waited += 10) {
        KeyHit('M');
        SDL_Delay(10);
    }
    ASSERT_EQ(SDL_GetKeyboardFocus(), nullptr) << "SDL never heard of the lost focus";
    // The player comes back once the next frame has been drawn, or after five
    // seconds: a loop that slept now would only wake then.
    std::atomic<bool> nextFrameDrawn{false};
    std::thread player([gameWindow, &nextFrameDrawn] {
        for (int waited = 0; waited < 5000 && !nextFrameDrawn; waited += 10) SDL_Delay(10);
        focusWindow(gameWindow);
    });
    waitBetweenFrames();
    const bool cameBackFirst = !WindowOutOfPlay();
    const bool drawn = runFrame();
    nextFrameDrawn = true;
    player.join();
    ASSERT_TRUE(drawn);
    EXPECT_FALSE(cameBackFirst) << "the loop slept until the player came back";
    EXPECT_EQ(game.paused, 1);

    // And once back, the game stays paused until P.
    for (int frame = 0; frame < 5; ++frame) {
        ASSERT_TRUE(runFrame());
        waitBetweenFrames();
    }
    EXPECT_EQ(game.paused, 1);
}
