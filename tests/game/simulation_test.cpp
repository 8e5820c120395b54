// The whole game driven frame by frame through the real frame loop with a
// seeded generator, a driven clock and scripted input: the state must stay
// within its invariants, and the same script must give the same game.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/game_state.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "assets/glass_sprites.h"
#include "assets/normal_map.h"
#include "platform/clock.h"
#include "core/image_buffer.h"
#include "platform/input.h"
#include "core/random.h"
#include "support/game_invariants.h"
#include "support/gl_test.h"
#include "support/input_events.h"

namespace {

constexpr int FRAMES = 3600;

// The GL objects start-up makes, built cheaply: a flat background glass instead
// of the computed landscape.
void buildGLObjects()
{
    generateGlassSprites();
    backgroundNormalImage = CreateImageBuffer(64, 48, IMAGE_FORMAT_RGBA8, 4);
    for (int y = 0; y < backgroundNormalImage.height; ++y)
        for (int x = 0; x < backgroundNormalImage.width; ++x) WritePixel(backgroundNormalImage, x, y, 0xFF808020u);
    createGameGLObjects();
}

struct Coverage {
    int maxLevel = 0;
    int gameResets = 0;
    int pausedFrames = 0;
    int bonusFrames[3] = {};
    int collections = 0;
    int playerPoints = 0;
    int cpuPoints = 0;
};

// The player mostly tracks the ball, sometimes misses on purpose, holds the button
// now and then, skips a level with A and pauses for a while with P.
std::vector<GameState> playScript(Coverage& coverage)
{
    resetGameState();
    SeedRandom(20240611);
    setStartingState();
    pushMouseMotion(100, 384);
    PumpInputEvents();
    ResetInputState();

    std::vector<GameState> states;
    states.reserve(FRAMES);
    bool buttonDown = false;
    for (int frame = 0; frame < FRAMES; ++frame) {
        DriveClock(static_cast<std::uint32_t>(1000000 + frame * 17));

        int y = static_cast<int>(game.ballY) + ((frame / 60) % 3 - 1) * 6;
        const bool missing =
            (frame >= 700 && frame < 900) || (frame >= 1600 && frame < 1800) || (frame >= 2100 && frame < 2600);
        if (missing) y = static_cast<int>(game.ballY) + 250;  // lets points through
        pushMouseMotion(100, std::clamp(y, 0, 767));

        const bool wantButton = (frame / 300) % 4 == 3;
        if (wantButton != buttonDown) pushMouseButton(SDL_BUTTON_LEFT, buttonDown = wantButton);
        // Straight to level 5, where the bonus marker sits on the ball.
        if ((frame > 0 && frame <= 50 && frame % 10 == 0) || frame == 1200 || frame == 1900) tapKey(SDLK_a);
        if (frame == 1800 || frame == 1860) tapKey(SDLK_p);
        if (frame == 1830) tapKey(SDLK_a);  // while paused

        const GameState before = game;
        EXPECT_TRUE(runFrame()) << "frame " << frame;
        EXPECT_TRUE(gameInvariantsHold(game)) << "after frame " << frame;
        states.push_back(game);

        coverage.maxLevel = std::max(coverage.maxLevel, game.level);
        const bool reset = game.level == 0 && before.level > 0;
        if (reset) ++coverage.gameResets;
        coverage.pausedFrames += game.paused;
        ++coverage.bonusFrames[std::min<int>(game.bonusState, 2)];
        if (game.ballGravity > before.ballGravity) ++coverage.collections;  // nothing else raises it
        if (game.playerScore > before.playerScore || (game.level > before.level && before.playerScore == 2))
            ++coverage.playerPoints;
        if (game.cpuScore > before.cpuScore || reset) ++coverage.cpuPoints;
        if (::testing::Test::HasFailure()) break;
    }
    if (buttonDown) pushMouseButton(SDL_BUTTON_LEFT, false);
    ReleaseClock();
    return states;
}

using SimulationTest = GLTest;

TEST_F(SimulationTest, ScriptedGameKeepsItsInvariantsAndReplaysExactly)
{
    buildGLObjects();
    acceptOnlyInjectedInput();
    drawOnlyOnePixel();  // the replay compares states; the rendering tests look at the pixels

    Coverage first;
    const std::vector<GameState> run = playScript(first);
    ASSERT_FALSE(HasFailure());

    Coverage second;
    const std::vector<GameState> replay = playScript(second);
    ASSERT_EQ(run.size(), replay.size());
    std::uint64_t digest = STATE_DIGEST_START;
    for (std::size_t frame = 0; frame < run.size(); ++frame) {
        ASSERT_TRUE(sameGameState(run[frame], replay[frame])) << "frame " << frame;
        digest = addToStateDigest(digest, run[frame]);
    }
    // The same game as every earlier version played from this script, frame by frame.
    EXPECT_EQ(digest, 0x11b5a3dad4c61eceull) << std::hex << "digest 0x" << digest;

    // The script must actually have exercised the game.
    EXPECT_GE(first.maxLevel, 2);
    EXPECT_GT(first.pausedFrames, 0);
    EXPECT_GT(first.bonusFrames[1], 0);
    EXPECT_GT(first.bonusFrames[2], 0);
    EXPECT_GT(first.collections, 0);
    EXPECT_GT(first.playerPoints, 0);
    EXPECT_GT(first.gameResets, 0);
}

}  // namespace
