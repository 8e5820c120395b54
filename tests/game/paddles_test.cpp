/*
 * Checks one step of each paddle against values worked out by hand. The player's paddle copies the
 * pointer's height, while the computer's is pulled towards an aim point with a strength that grows
 * with the ball's x and the level. updateCpuPaddle moves the paddle by its old velocity first and
 * works out the new one afterwards, so a test sees the start velocity in the position and the pull
 * in the velocity.
 */
#include <string>

#include "game/game_state.h"
#include "game/paddles.h"
#include "support/gl_test.h"
#include "support/input_events.h"

namespace {

using PlayerPaddleTest = GLTest;

TEST_F(PlayerPaddleTest, FollowsThePointerWithoutClamping)
{
    acceptOnlyInjectedInput();
    // -50 and 900 lie beyond the 768 px height and must come through unchanged.
    for (int y : {300, 0, -50, 900}) {
        pushMouseMotion(100, y);
        updatePlayerPaddle();
        EXPECT_EQ(game.playerPaddleY, static_cast<float>(y)) << "pointer y " << y;
    }
}

// The computer step with the aim point exactly 10 px below the paddle (ball level
// with both paddles) and the velocity halved by the damping: the approach factor
// is then the velocity divided by 2.5.
struct ApproachCase {
    int level;
    float ballX;
    double factor;
    double tolerance;
};

class ApproachFactorTest : public GLTest, public ::testing::WithParamInterface<ApproachCase> {};

TEST_P(ApproachFactorTest, MatchesTheWorkedValues)
{
    const ApproachCase c = GetParam();
    game.level = c.level;
    game.cpuMaxSpeed = 10 + 4 * c.level;
    game.ballX = c.ballX;
    game.ballY = game.playerPaddleY = game.cpuPaddleY = 384.0f;
    game.ballVX = 1.0f;
    game.cpuPaddleVY = 0.0f;
    game.cpuDamping = 0.0f;
    updateCpuPaddle();
    // The paddle was at rest when it moved, so the new pull shows in the velocity alone.
    EXPECT_EQ(game.cpuPaddleY, 384.0f);
    EXPECT_NEAR(game.cpuPaddleVY / 2.5, c.factor, c.tolerance);
}

// The factor is (ballX / 1024) raised to 40 / cpuMaxSpeed. At level 0 the exponent is 40 / 10 = 4;
// at level 5 it is 40 / 30, so the same ball at 512 pulls far harder, 0.397 against 0.0625.
INSTANTIATE_TEST_SUITE_P(Worked, ApproachFactorTest,
                         ::testing::Values(ApproachCase{0, 512.0f, 0.0625, 1e-7},  // (1/2)^4
                                           ApproachCase{0, 892.0f, 0.576, 5e-4},   // first x of a hit
                                           ApproachCase{5, 512.0f, 0.397, 5e-4},   // (1/2)^(40/30)
                                           ApproachCase{0, 0.0f, 0.0, 0.0},        // coasts only
                                           ApproachCase{0, 1024.0f, 1.0, 1e-7}),
                         [](const ::testing::TestParamInfo<ApproachCase>& param) {
                             // Level 0 occurs several times, so the ball's x keeps the names
                             // unique; the cast drops the decimal point, which GoogleTest does not
                             // allow in a name.
                             return "Level" + std::to_string(param.param.level) + "BallX" +
                                    std::to_string(static_cast<int>(param.param.ballX));
                         });

struct SpringCase {
    const char* name;
    float ballVX;
    float ballX;
    float cpuPaddleY, cpuPaddleVY;
    float expectedY, expectedVY;
};

class CpuPaddleRuleTest : public GLTest, public ::testing::WithParamInterface<SpringCase> {};

TEST_P(CpuPaddleRuleTest, MovesLimitsBouncesAndDamps)
{
    const SpringCase c = GetParam();
    game.ballX = c.ballX;
    game.ballY = game.playerPaddleY = 384.0f;
    game.ballVX = c.ballVX;
    game.cpuPaddleY = c.cpuPaddleY;
    game.cpuPaddleVY = c.cpuPaddleVY;
    game.cpuDamping = 0.0f;
    updateCpuPaddle();
    EXPECT_FLOAT_EQ(game.cpuPaddleY, c.expectedY);
    EXPECT_FLOAT_EQ(game.cpuPaddleVY, c.expectedVY);
}

// A ball at x 0 exerts no pull, which leaves the limit and the edges to be seen alone. A velocity
// of 50 still moves the paddle to 434, is then cut to 10 and halved to 5. At the bottom, 760 + 9
// is held at 768 and the 9 turns into -4.5.
INSTANTIATE_TEST_SUITE_P(Rules, CpuPaddleRuleTest,
                         ::testing::Values(
                             // Pull of 0.5 * 10 * 0.0625, halved by the damping.
                             SpringCase{"TowardComputer", 1.0f, 512.0f, 384.0f, 0.0f, 384.0f, 0.15625f},
                             SpringCase{"AwayDoublesThePull", -1.0f, 512.0f, 384.0f, 0.0f, 384.0f, 0.3125f},
                             SpringCase{"StillBallIsNotAway", 0.0f, 512.0f, 384.0f, 0.0f, 384.0f, 0.15625f},
                             SpringCase{"SpeedLimitDown", 1.0f, 0.0f, 384.0f, 50.0f, 434.0f, 5.0f},
                             SpringCase{"SpeedLimitUp", 1.0f, 0.0f, 384.0f, -50.0f, 334.0f, -5.0f},
                             SpringCase{"BottomEdgeTurnsBack", 1.0f, 0.0f, 760.0f, 9.0f, 768.0f, -4.5f},
                             SpringCase{"TopEdgeTurnsBack", 1.0f, 0.0f, 5.0f, -9.0f, 0.0f, 4.5f}),
                         [](const ::testing::TestParamInfo<SpringCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
