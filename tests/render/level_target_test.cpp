/*
 * Checks where the level's target stands for a given level and clock value, and how the bonus runs
 * from its start to its collection. A test sets the global game state, drives the clock where
 * motion matters, then places and draws the lenses as a frame does. The resulting position feeds
 * the bonus update, which takes bonusState from 0 to 1 while the lightning runs and to 2 while the
 * marker waits for the ball. Results are read from the position, the game state, the random
 * generator and the pixels.
 */
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/main_loop.h"
#include "core/random.h"
#include "game/game_state.h"
#include "platform/clock.h"
#include "render/level_target.h"
#include "render/primitives.h"
#include "render/scene_target.h"
#include "support/gl_test.h"

namespace {

// A one-texel texture, standing in for a glass sprite.
GLuint solidTexture(std::uint8_t alpha)
{
    // White, so a tint multiplied with it comes through unchanged; only the alpha differs between
    // tests.
    const std::uint8_t texel[4] = {255, 255, 255, alpha};
    return makeNearestTexture(1, 1, texel);
}

class LevelTargetTest : public GLTest {
   protected:
    void SetUp() override
    {
        GLTest::SetUp();
        glEnable(GL_TEXTURE_2D);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Paddles and ball stand at different heights, away from the centre, so a pattern that
        // follows one of them cannot be mistaken for another: level 4 expects y 200, level 5
        // expects (300, 250).
        game.cpuPaddleY = 200.0f;
        game.playerPaddleY = 600.0f;
        game.ballX = 300.0f;
        game.ballY = 250.0f;
    }
    void TearDown() override
    {
        ReleaseClock();
        GLTest::TearDown();
    }

    // The lenses placed and drawn, as a frame does; where the target stands.
    static TargetPosition placeAndDrawLevelTarget()
    {
        // Placing comes first because both the drawing and the returned position are taken from
        // the same placement. With the two lenses of level 4 the target is the one at the CPU
        // paddle, (900, 200).
        const LensPlacement placement = placeLevelTarget();
        drawLevelTarget(placement);
        return targetOf(placement);
    }

    // One frame of the target and the bonus as the main loop runs them.
    void frame()
    {
        // The bonus is tested against the position of this same frame, so a moving target and its
        // marker stay together.
        const TargetPosition target = placeAndDrawLevelTarget();
        updateBonusEffect(target.x, target.y);
    }
};

// Expected centre of the target at one clock value. Level 3 at 600 ms, for example, has turned 60
// degrees in x and 90 in y: 512 + 400 * sin 60 = 858.41 and 384 + 200 * sin 90 = 584.
struct PatternCase {
    int level;
    std::int32_t clock;
    float x, y;
};

class PatternTest : public LevelTargetTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(PatternTest, PlacesTheTarget)
{
    const PatternCase c = GetParam();
    game.level = c.level;
    // The clock is unsigned, so -900 is passed as 4294966396, a counter 900 ms short of wrapping.
    DriveClock(static_cast<std::uint32_t>(c.clock));
    const TargetPosition target = placeAndDrawLevelTarget();
    EXPECT_NEAR(target.x, c.x, 1e-3);
    EXPECT_NEAR(target.y, c.y, 1e-3);
}

// Rates are degrees per millisecond: 0.1 reaches 90 degrees at 900 ms, 0.15 at 600.
INSTANTIATE_TEST_SUITE_P(Patterns, PatternTest,
                         ::testing::Values(PatternCase{0, 123456, 512.0f, 384.0f}, PatternCase{1, 900, 512.0f, 684.0f},
                                           PatternCase{1, -900, 512.0f, 84.0f},  // the counter wrapped
                                           PatternCase{2, 900, 912.0f, 384.0f}, PatternCase{2, 2700, 112.0f, 384.0f},
                                           PatternCase{3, 600, 858.4102f, 584.0f}, PatternCase{4, 600, 900.0f, 200.0f},
                                           PatternCase{5, 600, 300.0f, 250.0f}, PatternCase{6, 0, 912.0f, 384.0f},
                                           PatternCase{6, 600, 512.0f, 557.2051f}, PatternCase{7, 900, 512.0f, 384.0f},
                                           PatternCase{8, 3600000, 512.0f, 384.0f}),
                         [](const ::testing::TestParamInfo<PatternCase>& param) {
                             // Test names may not hold a minus sign, so it is spelled out: level 1
                             // at -900 becomes Level1AtMinus900ms.
                             const std::int32_t clock = param.param.clock;
                             return "Level" + std::to_string(param.param.level) + "At" +
                                    (clock < 0 ? "Minus" + std::to_string(-clock) : std::to_string(clock)) + "ms";
                         });

TEST_F(LevelTargetTest, StaysOnScreenForAnyClockValue)
{
    for (const std::int32_t clock : {INT_MIN, INT_MIN + 1, -1, INT_MAX, 2147483000}) {
        DriveClock(static_cast<std::uint32_t>(clock));
        // These are the levels whose target swings with the clock. The limits below are the widest
        // swings, 400 px in x and 300 px in y.
        for (int level : {1, 2, 3, 6}) {
            game.level = level;
            const TargetPosition target = placeAndDrawLevelTarget();
            EXPECT_TRUE(std::isfinite(target.x) && std::isfinite(target.y));
            EXPECT_LE(std::fabs(target.x - 512.0f), 400.0f) << clock;
            EXPECT_LE(std::fabs(target.y - 384.0f), 300.0f) << clock;
        }
    }
}

TEST_F(LevelTargetTest, PatternSixCapsTheSizeAt512)
{
    game.targetSize = 600.0f;
    game.level = 5;
    placeAndDrawLevelTarget();
    EXPECT_EQ(game.targetSize, 600.0f);
    game.level = 6;
    placeAndDrawLevelTarget();
    EXPECT_EQ(game.targetSize, 512.0f);
    // A size already below the cap must survive, which tells a cap from a plain assignment of 512.
    game.targetSize = 511.5f;
    placeAndDrawLevelTarget();
    EXPECT_EQ(game.targetSize, 511.5f);
}

TEST_F(LevelTargetTest, PatternFourPutsALensOnEachPaddleFace)
{
    spriteTextureA = solidTexture(255);
    game.level = 4;
    game.targetSize = 16.0f;
    game.tintB = {0.0f, 0.4f, 0.4f};
    placeAndDrawLevelTarget();
    // The lenses sit at x 124 for the player and x 900 for the CPU, each at its paddle's height.
    // The tint of 0.4 doubled gives 0.8 * 255 = 204, and 17 px to the right is already outside a
    // lens of size 16.
    for (const auto& [x, y] : {std::pair{124, 600}, std::pair{900, 200}}) {
        const auto pixel = readPixel(x, y);
        EXPECT_EQ(pixel[0], 0) << x;
        EXPECT_EQ(pixel[1], 204) << x;  // twice the bottom tint
        EXPECT_EQ(pixel[2], 204) << x;
        EXPECT_EQ(readPixel(x + 17, y)[1], 0) << x;
    }
    EXPECT_EQ(readPixel(512, 384)[1], 0);
}

TEST_F(LevelTargetTest, BonusStartsAtTheSeventhHit)
{
    game.rallyHits = 6;
    frame();
    EXPECT_EQ(game.bonusState, 0);
    game.rallyHits = 7;
    frame();
    EXPECT_EQ(game.bonusState, 1);
    // The frame that starts the bonus also takes the first fade step, so it counts as frame 1 of
    // the 23 in the next test.
    EXPECT_FLOAT_EQ(game.bonusFade, 0.9f);
}

TEST_F(LevelTargetTest, LightningLasts23FramesThenTheMarkerWaits)
{
    game.rallyHits = 7;
    for (int n = 1; n <= 22; ++n) {
        frame();
        ASSERT_EQ(game.bonusState, 1) << "frame " << n;
    }
    frame();
    EXPECT_EQ(game.bonusState, 2);
    // More hits while it runs change nothing; the marker waits for the ball.
    game.rallyHits = 20;
    for (int n = 0; n < 5; ++n) frame();
    EXPECT_EQ(game.bonusState, 2);
    EXPECT_EQ(game.rallyHits, 20);
    EXPECT_EQ(game.ballGravity, 0.0f);
}

TEST_F(LevelTargetTest, OnTheBallTheMarkerIsCollectedAsItAppears)
{
    // Level 5 keeps the target on the ball. Frame 23 therefore ends the lightning and collects the
    // marker in one update, and state 2 is never seen between frames.
    game.level = 5;
    game.rallyHits = 7;
    for (int n = 1; n <= 22; ++n) frame();
    EXPECT_EQ(game.bonusState, 1);
    frame();
    EXPECT_EQ(game.bonusState, 0);
    EXPECT_EQ(game.rallyHits, 0);
    EXPECT_EQ(game.ballGravity, 0.5f);
}

TEST_F(LevelTargetTest, EachLightningFrameTakesSevenNumbersPerBolt)
{
    // Two whole numbers of two steps each, then the bolt's own three.
    SeedRandom(4242);
    // Thirty bolts of seven numbers make 210 steps. Equal generator states afterwards also show
    // that nothing else in the frame draws a random number.
    for (int step = 0; step < 30 * 7; ++step) RandomFloat();
    const auto expected = RandomState();
    SeedRandom(4242);
    game.rallyHits = 7;
    frame();
    EXPECT_EQ(RandomState(), expected);
}

// Offset of the ball from the target, which stands at (512, 384) here. Collection needs both
// distances below 32, so 31.99 collects and exactly 32 does not.
struct CollectCase {
    const char* name;
    float dx, dy;
    bool collected;
};

class CollectionTest : public LevelTargetTest, public ::testing::WithParamInterface<CollectCase> {};

TEST_P(CollectionTest, SquareIsStrict)
{
    const CollectCase c = GetParam();
    game.bonusState = 2;
    game.rallyHits = 9;
    game.ballGravity = 0.25f;
    game.ballX = 512.0f + c.dx;
    game.ballY = 384.0f + c.dy;
    frame();
    EXPECT_EQ(game.bonusState, c.collected ? 0 : 2);
    EXPECT_EQ(game.rallyHits, c.collected ? 0 : 9);
    // Collecting adds 0.5 to the gravity already there, 0.25 + 0.5 = 0.75, instead of setting it.
    // These values are exact in binary, so plain equality holds.
    EXPECT_EQ(game.ballGravity, c.collected ? 0.75f : 0.25f);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, CollectionTest,
    ::testing::Values(CollectCase{"OnTheTarget", 0.0f, 0.0f, true},
                      CollectCase{"JustInsideBottomRight", 31.99f, 31.99f, true},
                      CollectCase{"JustInsideTopLeft", -31.99f, -31.99f, true},
                      CollectCase{"RightEdge", 32.0f, 0.0f, false}, CollectCase{"LeftEdge", -32.0f, 0.0f, false},
                      CollectCase{"BottomEdge", 0.0f, 32.0f, false}, CollectCase{"TopEdge", 0.0f, -32.0f, false}),
    [](const ::testing::TestParamInfo<CollectCase>& param) { return std::string(param.param.name); });

TEST_F(LevelTargetTest, MarkerIsADoubleArrowheadPointingDown)
{
    // A see-through marker sprite, so only the arrowheads show.
    spriteTextureB = solidTexture(0);
    game.bonusState = 2;
    // Keeps the ball outside the collection square; otherwise the update would collect the marker.
    game.ballX = 100.0f;
    updateBonusEffect(512.0f, 384.0f);
    const std::uint8_t yellow[] = {255, 255, 25};
    for (const auto& [x, y] : {std::pair{512, 368}, std::pair{500, 366}, std::pair{512, 395}, std::pair{512, 386}}) {
        const auto pixel = readPixel(x, y);
        EXPECT_EQ(pixel[0], yellow[0]) << x << "," << y;
        EXPECT_EQ(pixel[1], yellow[1]) << x << "," << y;
        // Blue is 0.1 * 255 = 25.5, which may round either way.
        EXPECT_NEAR(pixel[2], yellow[2], 1) << x << "," << y;
    }
    // Twelve pixels left of the centre is lit at y 366 but dark at y 395, where the centre is
    // still lit, so the shape narrows downwards. The points at y 360 and 406 bound it above and
    // below.
    for (const auto& [x, y] : {std::pair{498, 378}, std::pair{500, 395}, std::pair{512, 406}, std::pair{512, 360}})
        EXPECT_EQ(readPixel(x, y)[0], 0) << x << "," << y;
}

}  // namespace
