// The game and the rest of the desktop: another application's window takes the
// focus, its user moves the pointer, and the game keeps its hands off.
#include <gtest/gtest.h>

#include "app/game_state.h"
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
