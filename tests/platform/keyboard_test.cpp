// The paddle played with the keys, through the game's real event path and frame
// loop: Up/Down and W/S steer the pointer the paddle follows, a ramp counted in
// frames and then a steady speed; Space is the boost; whichever of mouse and
// keys moved last has the paddle; the paused screen names the controls.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "app/main_loop.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "support/desktop_probe.h"
#include "support/game_setup.h"
#include "support/gl_test.h"
#include "support/input_events.h"

namespace {

class KeyboardPlay : public ::testing::Test {
   protected:
    void SetUp() override
    {
        DriveClock(100000);
        startTestGame(4711);
        acceptOnlyInjectedInput();
        drawOnlyOnePixel();  // the paddle's position is what counts here
        pushMouseMotion(100, 384);
    }
    void TearDown() override
    {
        drawEveryPixel();
    }
};

SDL_Keycode keyNamed(const std::string& name)
{
    if (name == "Up") return SDLK_UP;
    if (name == "Down") return SDLK_DOWN;
    if (name == "W") return SDLK_w;
    if (name == "S") return SDLK_s;
    if (name == "P") return SDLK_p;
    ADD_FAILURE() << "no key " << name;
    return SDLK_UNKNOWN;
}

// Words such as "+Down" (pressed), "-Down" (released), "tap:Up" (both before
// the frame).
void pushKeys(const std::string& words)
{
    std::istringstream in(words);
    for (std::string word; in >> word;) {
        if (word.rfind("tap:", 0) == 0)
            tapKey(keyNamed(word.substr(4)));
        else
            pushKey(keyNamed(word.substr(1)), word[0] == '+');
    }
}

}  // namespace

// A scripted key game: the keys pressed and released before a stretch of
// frames, and where the paddle stands after each of them.
TEST_F(KeyboardPlay, ThePaddleStandsWhereTheKeyTimingPutsIt)
{
    struct Stretch {
        const char* keys;
        std::vector<int> paddleY;
    };
    const Stretch script[] = {
        // Held: the ramp over its first eleven frames, then 22 pixels a frame.
        {"+Down", {385, 386, 388, 391, 395, 401, 409, 420, 434, 451, 471, 493, 515, 537}},
        // Released: it stops at once.
        {"-Down", {537, 537}},
        // A tap between two frames moves the ramp's first pixel; two taps, one each.
        {"tap:Up", {536}},
        {"tap:Up", {535, 535}},
        // W and S are Up and Down; a change of direction starts the ramp again.
        {"+W", {534, 533, 531}},
        {"-W +S", {532, 533, 535}},
        // Both ways at once stand still; letting one go starts its ramp afresh.
        {"+Up", {535, 535}},
        {"-S", {534, 533}},
        {"-Up", {533}},
        // Paused frames move nothing, however long the key is held, and the
        // ramp starts afresh on resuming.
        {"tap:P +Down", {533, 533, 533}},
        {"tap:P", {534, 535}},
        {"-Down", {535}},
    };
    int frame = 0;
    for (const Stretch& stretch : script) {
        pushKeys(stretch.keys);
        for (const int paddleY : stretch.paddleY) {
            ASSERT_TRUE(runFrame());
            EXPECT_EQ(game.playerPaddleY, static_cast<float>(paddleY))
                << "frame " << frame << " after " << stretch.keys;
            ++frame;
        }
    }
}

// Held at either end, the paddle stops on the frame's first or last row, as the
// pointer does at the window's edge.
TEST_F(KeyboardPlay, HeldKeysStopAtTheFramesEdges)
{
    for (const auto& [key, edge] : {std::pair{SDLK_DOWN, 767.0f}, std::pair{SDLK_UP, 0.0f}}) {
        pushKey(key, true);
        for (int frame = 0; frame < 60; ++frame) ASSERT_TRUE(runFrame());
        EXPECT_EQ(game.playerPaddleY, edge);
        pushKey(key, false);
    }
}

// One paddle: the keys take it from the mouse, the mouse takes it back at
// once, and the pointer arriving where the game put it is not the mouse.
TEST_F(KeyboardPlay, WhicheverMovedLastHasThePaddle)
{
    pushKey(SDLK_DOWN, true);
    for (int frame = 0; frame < 12; ++frame) ASSERT_TRUE(runFrame());
    ASSERT_EQ(game.playerPaddleY, 493.0f);

    // The X server reports the pointer reaching where the game warped it (the
    // paddle's x and y, the window showing the frame at its size).
    pushMouseMotion(100, 493);
    ASSERT_TRUE(runFrame());
    EXPECT_EQ(game.playerPaddleY, 515.0f) << "the game's own warp took the paddle from the keys";

    // The player's hand on the mouse: there at once, and the held key is left
    // behind until pressed again.
    pushMouseMotion(100, 200);
    ASSERT_TRUE(runFrame());
    EXPECT_EQ(game.playerPaddleY, 200.0f);
    ASSERT_TRUE(runFrame());
    EXPECT_EQ(game.playerPaddleY, 200.0f) << "a key held from before moved the paddle";

    pushKey(SDLK_DOWN, false);
    pushKey(SDLK_UP, true);
    ASSERT_TRUE(runFrame());
    EXPECT_EQ(game.playerPaddleY, 199.0f) << "a key press did not take the paddle back";
    pushKey(SDLK_UP, false);
}

// A key held when the window loses the focus is forgotten, as every key is:
// its release goes to another window.
TEST_F(KeyboardPlay, KeysActOnlyWithTheFocus)
{
    pushKey(SDLK_s, true);
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(runFrame());
    const float before = game.playerPaddleY;
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(runFrame());
    EXPECT_EQ(game.playerPaddleY, before);
}

// Space holds the boost as the left button does: the ball returns 1.5 times
// as fast as without.
TEST_F(KeyboardPlay, SpaceBoostsTheReturn)
{
    float returned[2] = {};
    for (const bool space : {false, true}) {
        if (space) pushKey(SDLK_SPACE, true);
        game.serveCountdown = 16;  // in play
        game.ballX = 135.0f;       // meets the paddle's face this frame
        game.ballY = 384.0f;
        game.ballVX = -10.0f;
        game.ballVY = 0.0f;
        pushMouseMotion(100, 384);
        ASSERT_TRUE(runFrame());
        EXPECT_EQ(MouseButtonDown(1), space);
        returned[space] = game.ballVX;
        if (space) pushKey(SDLK_SPACE, false);
    }
    ASSERT_GT(returned[0], 0.0f) << "the ball was not returned";
    EXPECT_FLOAT_EQ(returned[1], returned[0] * 1.5f);
}

namespace {

// White glyph pixels in the band at the foot of the window, as the screen shows it.
int whitePixelsAtTheFoot()
{
    const SDL_Rect area = windowOnScreen(gameXWindow());
    const std::vector<std::uint8_t> band = screenPixels(SDL_Rect{area.x, area.y + 768 - 32, 1024, 32});
    int white = 0;
    for (std::size_t i = 0; i + 2 < band.size(); i += 3)
        white += band[i] == 255 && band[i + 1] == 255 && band[i + 2] == 255;
    return white;
}

}  // namespace

// The paused screen names the controls at its foot, and only while paused.
TEST_F(KeyboardPlay, ThePausedScreenNamesTheControls)
{
    drawEveryPixel();
    ASSERT_TRUE(runFrame());
    EXPECT_EQ(whitePixelsAtTheFoot(), 0);
    tapKey(SDLK_p);
    ASSERT_TRUE(runFrame());
    ASSERT_EQ(game.paused, 1);
    EXPECT_GT(whitePixelsAtTheFoot(), 1000);
}
