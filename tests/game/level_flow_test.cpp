/*
 * Drives the level rules through the shared game state: updateLevelStep reacts to scores and A
 * presses, updateLevelGrowth moves the target size and background zoom a frame at a time. Most
 * level tests start from setMidLevel, add a score or a press, step once and hand the result to
 * expectLevelCleared. The score text is checked by drawing the same strings by hand and comparing
 * pixels. The tint tests need no window, as they work on plain numbers and the random generator.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/random.h"
#include "game/game_state.h"
#include "game/level_flow.h"
#include "platform/input.h"
#include "render/score_text.h"
#include "render/text.h"
#include "support/gl_test.h"
#include "support/input_events.h"

namespace {

class LevelFlowTest : public GLTest {
   protected:
    // The base set-up has to be called by hand because this override replaces it. Real input is
    // shut out so that a stray A key cannot raise a level.
    void SetUp() override
    {
        GLTest::SetUp();
        acceptOnlyInjectedInput();
    }
};

void pressA()
{
    tapKey(SDLK_a);
}

// A level in mid-play, with a bonus running and the ball in flight.
void setMidLevel(int level)
{
    game.level = level;
    game.cpuMaxSpeed = 10 + 4 * level;
    game.targetSize = 300.0f;
    game.rallyHits = 8;
    game.bonusState = 2;
    game.ballGravity = 0.5f;
    game.tintA = {0.1f, 0.2f, 0.3f};
    game.tintB = {0.4f, 0.5f, 0.6f};
    game.serveCountdown = 16;
    game.ballX = 300.0f;
    game.ballVX = 12.0f;
}

// Serves level-ups and the full reset alike: with level 0 the speed limit must be back at 10. The
// ball fields must still hold what setMidLevel gave them.
void expectLevelCleared(int level)
{
    EXPECT_EQ(game.level, level);
    EXPECT_EQ(game.cpuMaxSpeed, 10 + 4 * level);
    EXPECT_EQ(game.playerScore, 0);
    EXPECT_EQ(game.cpuScore, 0);
    EXPECT_EQ(game.targetSize, 16.0f);
    EXPECT_EQ(game.rallyHits, 0);
    EXPECT_EQ(game.bonusState, 0);
    EXPECT_EQ(game.ballGravity, 0.0f);
    // The ball is left in flight.
    EXPECT_EQ(game.serveCountdown, 16);
    EXPECT_EQ(game.ballX, 300.0f);
    EXPECT_EQ(game.ballVX, 12.0f);
}

TEST_F(LevelFlowTest, ThirdPlayerPointRaisesTheLevelWithNewTints)
{
    setMidLevel(3);
    game.playerScore = 3;
    game.cpuScore = 2;
    updateLevelStep();
    expectLevelCleared(4);
    EXPECT_NE(game.tintA.r, 0.1f);
    EXPECT_NE(game.tintB.r, 0.4f);
}

TEST_F(LevelFlowTest, APressInTheThirdPointFrameActsInTheNextFrame)
{
    setMidLevel(0);
    game.playerScore = 3;
    pressA();
    updateLevelStep();
    EXPECT_EQ(game.level, 1);
    // The third point used up the first step and left the press waiting, so the level rises again
    // here. The third step finds nothing left and stays at 2.
    updateLevelStep();
    EXPECT_EQ(game.level, 2);
    updateLevelStep();
    EXPECT_EQ(game.level, 2);
}

TEST_F(LevelFlowTest, ThirdComputerPointWithAnAPressRaisesTheLevel)
{
    setMidLevel(5);
    game.cpuScore = 3;
    pressA();
    updateLevelStep();
    // The press wins over the lost game: the level goes from 5 to 6 instead of 0, and the
    // computer's three points are cleared with it.
    expectLevelCleared(6);
}

TEST_F(LevelFlowTest, ThirdComputerPointResetsTheGame)
{
    setMidLevel(5);
    game.cpuScore = 3;
    game.playerScore = 2;
    updateLevelStep();
    expectLevelCleared(0);
    // A reset brings back fixed tints, where a level-up rolls new ones.
    EXPECT_EQ(game.tintA.g, 0.5f);
    EXPECT_EQ(game.tintA.b, 0.2f);
    EXPECT_EQ(game.tintB.r, 0.0f);
    EXPECT_EQ(game.tintB.b, 0.4f);
}

TEST_F(LevelFlowTest, SeveralAPressesGiveOneLevelUp)
{
    setMidLevel(2);
    pressA();
    pressA();
    pressA();
    // One step takes in all the waiting presses; the second step below shows that none is left
    // over.
    updateLevelStep();
    expectLevelCleared(3);
    updateLevelStep();
    EXPECT_EQ(game.level, 3);
}

TEST_F(LevelFlowTest, NoLevelChangeWithoutAReason)
{
    setMidLevel(2);
    game.playerScore = 2;
    game.cpuScore = 2;
    updateLevelStep();
    EXPECT_EQ(game.level, 2);
    EXPECT_EQ(game.playerScore, 2);
    EXPECT_EQ(game.targetSize, 300.0f);
}

TEST_F(LevelFlowTest, TargetGrowsToJustPast768)
{
    int frames = 0;
    while (game.targetSize < 768.0f) {
        updateLevelGrowth();
        ++frames;
    }
    // The count fits a growth of 0.1 px a frame from 16: (768 - 16) / 0.1 = 7520. The margin of 2
    // allows for float rounding adding up.
    EXPECT_NEAR(frames, 7520, 2);
    EXPECT_LT(game.targetSize, 768.1f);
    const float last = game.targetSize;
    updateLevelGrowth();
    EXPECT_EQ(game.targetSize, last);
}

TEST_F(LevelFlowTest, ZoomEasesTowardTheLevelsValue)
{
    struct Case {
        int level;
        float zoom;
        float expected;
    };
    // Each step covers 2.5 percent of the way to 0.07 * (level % 7): level 3 aims at 0.21, so 0
    // becomes 0.00525, and level 13 already rests at 0.42. A result below 0.001 snaps to 0:
    // 0.00102 * 0.975 falls under it, 0.00103 * 0.975 does not.
    for (const Case c : {Case{0, 0.5f, 0.4875f}, Case{3, 0.0f, 0.00525f}, Case{13, 0.42f, 0.42f},
                         Case{7, 0.00102f, 0.0f}, Case{0, 0.00103f, 0.00103f * 0.975f}, Case{1, 0.0005f, 0.0022375f}}) {
        game.level = c.level;
        game.backgroundZoom = c.zoom;
        updateLevelGrowth();
        EXPECT_NEAR(game.backgroundZoom, c.expected, 1e-6) << "level " << c.level << " zoom " << c.zoom;
        // The tolerance above would let a tiny remainder pass, but the zoom has to reach 0
        // exactly.
        if (c.expected == 0.0f) {
            EXPECT_EQ(game.backgroundZoom, 0.0f);
        }
    }
}

// The level label starts 3 px per character left of the centre, the score sits
// at fixed places: compare with the same strings drawn at those places.
std::vector<std::uint8_t> readTextBand()
{
    std::vector<std::uint8_t> pixels(1024 * 48 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL counts rows from the bottom, so the top 48 of 768 rows start at 720.
    glReadPixels(0, 768 - 48, 1024, 48, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

struct LabelCase {
    int level;
    const char* label;
    // Worked out as 512 minus 3 px per character, brackets included: "(10)" has four, giving 500.
    int x;
};

class ScoreTextTest : public GLTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(ScoreTextTest, DrawsLabelAndScoreAtTheirPlaces)
{
    const LabelCase c = GetParam();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
    game.level = c.level;
    game.playerScore = 2;
    game.cpuScore = 1;
    drawScoreText();
    const auto drawn = readTextBand();

    // Without clearing, the reference text would be blended over the first drawing and the
    // comparison would mean little.
    glClear(GL_COLOR_BUFFER_BIT);
    DrawText(c.label, c.x, 8);
    DrawText("2", 492, 20);
    DrawText(":", 512, 20);
    DrawText("1", 532, 20);
    const auto expected = readTextBand();
    EXPECT_TRUE(drawn == expected);
    // Two blank bands would also be equal, so some pixel has to be lit.
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](std::uint8_t v) { return v != 0; }));
}

INSTANTIATE_TEST_SUITE_P(Levels, ScoreTextTest,
                         ::testing::Values(LabelCase{0, "(0)", 503}, LabelCase{10, "(10)", 500},
                                           LabelCase{123, "(123)", 497}),
                         [](const ::testing::TestParamInfo<LabelCase>& param) {
                             return "Level" + std::to_string(param.param.level);
                         });

TEST(TintTest, WorkedDirection)
{
    Rgb a{}, b{};
    ASSERT_TRUE(tintsFromDraws(0.5f, 0.0f, 0.0f, a, b));
    // Green lies on the same side of grey in both colours, scaled 0.85 and 0.8.
    const double expectedA[] = {0.495286, 0.161879, 0.180924};
    const double expectedB[] = {0.038047, 0.152357, 0.452409};
    const float gotA[] = {a.r, a.g, a.b};
    const float gotB[] = {b.r, b.g, b.b};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(gotA[i], expectedA[i], 2e-6) << "tintA " << i;
        EXPECT_NEAR(gotB[i], expectedB[i], 2e-6) << "tintB " << i;
    }
}

TEST(TintTest, ZeroDrawsGiveNoDirection)
{
    Rgb a{1, 1, 1}, b{1, 1, 1};
    EXPECT_FALSE(tintsFromDraws(0.0f, 0.0f, 0.0f, a, b));
    // The colours started at 1 to show that a refused draw leaves them untouched.
    EXPECT_EQ(a.r, 1.0f);
    EXPECT_EQ(b.b, 1.0f);
}

// The mean factor sits just under one third, so three equal draws still leave a
// direction away from grey: no draw of the generator makes it zero.
TEST(TintTest, EqualDrawsKeepFiniteTints)
{
    int failures = 0;
    // Goes through every multiple of 1/2^24 between 0 and 1, each of which a float holds exactly.
    // Zero is left out because it gives no direction.
    for (std::uint32_t k = 1; k < (1u << 24); ++k) {
        const float v = static_cast<float>(k) / 16777216.0f;
        Rgb a{}, b{};
        const bool made = tintsFromDraws(v, v, v, a, b);
        const bool finite = std::isfinite(a.r) && std::isfinite(a.g) && std::isfinite(a.b) && std::isfinite(b.r) &&
                            std::isfinite(b.g) && std::isfinite(b.b);
        if (!made || !finite) {
            // Reports the first four failures in full and just counts the rest, which could run to
            // millions.
            if (++failures < 5) ADD_FAILURE() << "draws of " << v;
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(TintTest, RolledTintsStayInRange)
{
    SeedRandom(2024);
    for (int roll = 0; roll < 10000; ++roll) {
        rollNewTints();
        for (const float c : {game.tintA.r, game.tintA.g, game.tintA.b, game.tintB.r, game.tintB.g, game.tintB.b}) {
            ASSERT_GE(c, 0.035f);
            ASSERT_LE(c, 0.83f);
        }
        // Green divided by its colour's scale must agree, since both tints share one green value
        // before scaling.
        ASSERT_FLOAT_EQ(game.tintA.g / 0.85f, game.tintB.g / 0.8f);
    }
}

TEST(TintTest, TakesExactlyThreeDraws)
{
    SeedRandom(777);
    RandomFloat();
    RandomFloat();
    RandomFloat();
    const auto after = RandomState();
    SeedRandom(777);
    rollNewTints();
    // One draw more or less would shift every later random value of a seeded game.
    EXPECT_EQ(RandomState(), after);
}

}  // namespace
