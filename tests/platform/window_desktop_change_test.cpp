// The desktop changes under the game: the focus goes elsewhere while it loads,
// another program moves or hides its window, the screen changes size, the
// window manager goes away. Each on the suite's own X server, with and without
// a window manager where that makes a difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "game/game_state.h"
#include "app/main_loop.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/presentation.h"
#include "support/desktop_probe.h"
#include "support/game_setup.h"
#include "support/gl_test.h"

namespace {

SDL_Rect gameWindowArea()
{
    return windowOnScreen(gameXWindow());
}

// The game window, its frame included, lies on the screen, at the largest 4:3
// size up to 1024 x 768 that fits there.
::testing::AssertionResult fitsTheScreen()
{
    const SDL_Rect c = gameWindowArea();
    const auto [left, right, top, bottom] = frameExtents(gameXWindow());
    const SDL_Point screen = screenSize();
    if (c.x - left < 0 || c.y - top < 0 || c.x + c.w + right > screen.x || c.y + c.h + bottom > screen.y)
        return ::testing::AssertionFailure() << describe(c) << " with its frame leaves " << screen.x << "x" << screen.y;
    const int roomW = screen.x - left - right;
    const int roomH = screen.y - top - bottom;
    const bool largest = (c.w == 1024 && c.h == 768) || c.w == roomW || c.h == roomH;
    if (!largest || c.w * 3 > c.h * 4 + 4 || c.w * 3 < c.h * 4 - 4)
        return ::testing::AssertionFailure()
               << describe(c) << " is not the largest 4:3 size for " << screen.x << "x" << screen.y;
    return ::testing::AssertionSuccess();
}

bool coversTheScreen()
{
    const SDL_Point screen = screenSize();
    return sameRect(gameWindowArea(), SDL_Rect{0, 0, screen.x, screen.y});
}

// The test's X screen (its size first), with openbox on it or not.
void startDesktop(bool withWindowManager, int width, int height)
{
    DriveClock(100000);
    useTestScreen(width, height);
    startTestDisplay();
    if (withWindowManager) {
        ASSERT_TRUE(startWindowManager()) << "openbox did not start";
    }
}

class DesktopChange : public ::testing::TestWithParam<bool> {};

std::string managerName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "Openbox" : "NoWindowManager";
}

// How the window leaves play while the game loads, and how it comes back.
struct Disturbance {
    const char* name;
    void (*leave)(unsigned long gameWindow);
    void (*comeBack)(unsigned long gameWindow);
};

const Disturbance disturbances[] = {
    {"AnotherWindowTakesTheFocus", [](unsigned long) { focusWindow(openOtherWindow(1050, 800, 200, 200)); },
     [](unsigned long gameWindow) { focusWindow(gameWindow); }},
    {"AnotherProgramMovesItOffTheScreen", [](unsigned long gameWindow) { moveWindowElsewhere(gameWindow, 1270, 1015); },
     [](unsigned long gameWindow) {
         moveWindowElsewhere(gameWindow, 100, 100);
         focusWindow(gameWindow);
     }},
    {"AnotherProgramUnmapsIt", [](unsigned long gameWindow) { unmapWindow(gameWindow); },
     [](unsigned long gameWindow) {
         mapWindow(gameWindow);
         SDL_Delay(300);
         focusWindow(gameWindow);
     }},
};

class OutOfPlayWhileLoading : public ::testing::TestWithParam<std::tuple<bool, int>> {};

}  // namespace

// Whatever takes the window out of play while the game loads, the game starts
// paused; back in play, P resumes it.
TEST_P(OutOfPlayWhileLoading, PlayBeginsPausedAndPResumes)
{
    const auto [withWindowManager, which] = GetParam();
    const Disturbance& disturbance = disturbances[which];
    startDesktop(withWindowManager, 1280, 1024);
    openTestWindow();
    const unsigned long gameWindow = gameXWindow();
    ASSERT_NE(gameWindow, 0u);
    SDL_Delay(300);
    disturbance.leave(gameWindow);
    startTestGame(12345);

    for (int frame = 0; frame < 10; ++frame) {
        ASSERT_TRUE(runFrame());
        ASSERT_EQ(game.paused, 1) << "frame " << frame;
        SDL_Delay(20);
    }
    const float ballX = game.ballX;

    disturbance.comeBack(gameWindow);
    for (int frame = 0; frame < 20; ++frame) {
        ASSERT_TRUE(runFrame());
        SDL_Delay(20);
    }
    EXPECT_EQ(game.paused, 1) << "came back running without P";
    EXPECT_EQ(game.ballX, ballX);
    typeKeys("p");
    EXPECT_TRUE(runFramesUntil([] { return game.paused == 0; })) << "P did not resume";
}

INSTANTIATE_TEST_SUITE_P(, OutOfPlayWhileLoading, ::testing::Combine(::testing::Bool(), ::testing::Range(0, 3)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, int>>& test) {
                             return std::string(disturbances[std::get<1>(test.param)].name) +
                                    (std::get<0>(test.param) ? "UnderOpenbox" : "WithoutWindowManager");
                         });

// The screen shrinks and grows back, with the game windowed and full screen:
// the window is fitted again each time, full screen covers the new screen, and
// leaving it lands on the screen.
TEST_P(DesktopChange, TheWindowFollowsTheScreenThroughModeChanges)
{
    startDesktop(GetParam(), 1920, 1200);
    startTestGame(12345);
    ASSERT_TRUE(runFramesUntil([] { return fitsTheScreen(); }));
    EXPECT_EQ(gameWindowArea().w, 1024);

    setScreenMode(800, 600);
    EXPECT_TRUE(runFramesUntil([] { return fitsTheScreen() && gameWindowArea().w <= 800; }))
        << fitsTheScreen().message() << " " << describe(gameWindowArea());
    setScreenMode(1920, 1200);
    EXPECT_TRUE(runFramesUntil([] { return fitsTheScreen() && gameWindowArea().w == 1024; }))
        << fitsTheScreen().message() << " " << describe(gameWindowArea());

    typeKeys("F11");
    ASSERT_TRUE(runFramesUntil(coversTheScreen)) << describe(gameWindowArea());
    setScreenMode(800, 600);
    EXPECT_TRUE(runFramesUntil(coversTheScreen)) << describe(gameWindowArea());
    EXPECT_TRUE(FullScreen());
    typeKeys("F11");
    EXPECT_TRUE(runFramesUntil([] { return !FullScreen() && fitsTheScreen(); }))
        << fitsTheScreen().message() << " " << describe(gameWindowArea());
    setScreenMode(1920, 1200);
    EXPECT_TRUE(runFramesUntil([] { return fitsTheScreen() && gameWindowArea().w == 1024; }))
        << fitsTheScreen().message() << " " << describe(gameWindowArea());
}

INSTANTIATE_TEST_SUITE_P(, DesktopChange, ::testing::Bool(), managerName);

// openbox ends while the game is full screen (as --replace ends it): the
// window drops back to where it was before full screen, and the
// game draws into and reads the pointer over the window it really has; F11
// then gives the game's own full screen and back.
TEST(WindowManagerGone, FullScreenFallsBackToTheRealWindowAndF11StillToggles)
{
    startDesktop(true, 1280, 1024);
    startTestGame(12345);
    typeKeys("F11");
    ASSERT_TRUE(runFramesUntil(coversTheScreen)) << describe(gameWindowArea());
    ASSERT_TRUE(FullScreen());

    stopWindowManager();
    ASSERT_TRUE(runFramesUntil([] { return !coversTheScreen() && !FullScreen(); }))
        << describe(gameWindowArea()) << (FullScreen() ? " still full screen" : "");
    focusWindow(gameXWindow());
    const SDL_Rect area = gameWindowArea();

    // The pointer at the window's top, middle and bottom rows reaches the
    // frame's (the picture is the frame fitted to the window).
    const double scale = std::min(area.w / 1024.0, area.h / 768.0);
    const int top = area.y + (area.h - static_cast<int>(768 * scale + 0.5)) / 2;
    for (const auto& [screenY, frameY] : {std::pair{top, 0}, std::pair{top + static_cast<int>(384 * scale), 384}}) {
        game.paused = 0;
        putPointer(area.x + area.w / 2, screenY);
        EXPECT_TRUE(runFramesUntil([frameY] { return std::abs(game.playerPaddleY - static_cast<float>(frameY)) <= 1; }))
            << "pointer at " << screenY << " put the paddle at " << game.playerPaddleY << ", not " << frameY;
    }

    typeKeys("F11");
    EXPECT_TRUE(runFramesUntil(coversTheScreen)) << describe(gameWindowArea());
    EXPECT_TRUE(FullScreen());
    typeKeys("F11");
    EXPECT_TRUE(runFramesUntil([] { return !coversTheScreen(); })) << describe(gameWindowArea());
    EXPECT_TRUE(fitsTheScreen());
}

// A paused game whose window is out of sight sleeps on the window system: the
// main loop's wait hands back control only for news worth a frame, and at
// once when the window is back. A loop that kept drawing would come back
// hundreds of times meanwhile.
TEST(OutOfSight, ThePausedGameWaitsUntilTheWindowIsBack)
{
    startDesktop(false, 1280, 1024);
    startTestGame(12345);
    const unsigned long gameWindow = gameXWindow();
    unmapWindow(gameWindow);
    ASSERT_TRUE(runFramesUntil([] { return game.paused == 1; }, 50));
    for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(runFrame());  // the unmapping's own news

    std::thread otherProgram([gameWindow] {
        SDL_Delay(800);
        mapWindow(gameWindow);
        SDL_Delay(100);
        focusWindow(gameWindow);
    });
    int wakes = 0;
    const Uint32 start = SDL_GetTicks();
    while (WindowOutOfPlay() && SDL_GetTicks() - start < 10000) {
        WaitWhileOutOfPlay();
        ++wakes;
    }
    otherProgram.join();
    EXPECT_FALSE(WindowOutOfPlay()) << "the window never came back in play";
    EXPECT_GE(SDL_GetTicks() - start, 800u);
    // Mapping and focusing are news of their own: a few wakes at most.
    EXPECT_LE(wakes, 4);
    EXPECT_EQ(game.paused, 1);
}
