/*
 * Puts the ball at a known spot in the shared game state, runs updateBall for one or more steps
 * and compares the fields it leaves behind. Paddles, scores and other inputs are set before the
 * call, because one step covers travel, hits, points and walls together. Limits apply to the
 * position after the travel, so a ball placed at 135 with velocity -10 is judged at 125. Tests
 * that place no ball count on the state the fixture provides, a serve still counting down.
 */
#include <cmath>

#include "core/random.h"
#include "game/ball.h"
#include "game/game_state.h"
#include "support/gl_test.h"
#include "support/input_events.h"

namespace {

using BallTest = GLTest;

// A countdown of 16 means the ball is in flight: the serve test below steps from 128 to 16 in 112
// frames with the ball still at the centre.
void putBallInPlay(float x, float y, float vx, float vy)
{
    game.serveCountdown = 16;
    game.ballX = x;
    game.ballY = y;
    game.ballVX = vx;
    game.ballVY = vy;
}

TEST_F(BallTest, HitAt135LeavesAt1025PixelsPerFrame)
{
    game.playerPaddleY = 384.0f;
    putBallInPlay(135.0f, 384.0f, -10.0f, 0.0f);
    updateBall();
    // The travel reaches 125 and the hit sets the ball back by the same 10 px, so the speed-up, 10
    // * 1.025 = 10.25, shows in the velocity but not yet in the position.
    EXPECT_EQ(game.ballX, 135.0f);
    EXPECT_EQ(game.ballVX, 10.25f);
    EXPECT_EQ(game.ballVY, 0.0f);
    EXPECT_EQ(game.ballPulse, 0.8f);
    EXPECT_EQ(game.rallyHits, 1);
}

TEST_F(BallTest, HeldButtonReturnsTheBallHalfAsFastAgain)
{
    game.playerPaddleY = 384.0f;
    acceptOnlyInjectedInput();
    pushMouseButton(SDL_BUTTON_LEFT, true);
    putBallInPlay(135.0f, 384.0f, -10.0f, 0.0f);
    updateBall();
    // The boost multiplies the ordinary speed-up: 10.25 * 1.5 = 15.375.
    EXPECT_EQ(game.ballVX, 15.375f);
}

TEST_F(BallTest, ComputerReturnHasNoBoostAndKeepsTheDamping)
{
    game.cpuPaddleY = 300.0f;
    game.cpuDamping = 0.25f;
    acceptOnlyInjectedInput();
    pushMouseButton(SDL_BUTTON_LEFT, true);
    putBallInPlay(889.0f, 300.0f, 10.0f, 0.0f);
    // A new damping share would cost a random draw, so an unchanged generator proves that the
    // computer's hit rolled none.
    const auto before = RandomState();
    updateBall();
    EXPECT_EQ(game.ballX, 889.0f);
    EXPECT_EQ(game.ballVX, -10.25f);
    EXPECT_EQ(game.cpuDamping, 0.25f);
    EXPECT_EQ(RandomState(), before);
}

TEST_F(BallTest, OffCentreHitDeflectsAndKeepsTheSpeedUp)
{
    // 36 px below the centre adds half a unit of downward direction.
    game.playerPaddleY = 348.0f;
    putBallInPlay(135.0f, 384.0f, -10.0f, 0.0f);
    updateBall();
    EXPECT_GT(game.ballVY, 0.0f);
    EXPECT_NEAR(game.ballVY / game.ballVX, 0.5, 1e-6);
    // The deflected direction is scaled back to length 10.25; without that, the added half unit
    // would make the ball about 12 percent faster.
    EXPECT_NEAR(std::hypot(game.ballVX, game.ballVY), 10.25, 1e-5);
}

TEST_F(BallTest, PlayerHitDrawsANewDampingShare)
{
    SeedRandom(97531);
    const float expected = RandomFloat() * 0.48f;
    // Seeding again lets updateBall repeat the draw made for the expected value. Another draw
    // before the damping roll would break the match.
    SeedRandom(97531);
    game.playerPaddleY = 384.0f;
    putBallInPlay(135.0f, 384.0f, -10.0f, 0.0f);
    updateBall();
    EXPECT_EQ(game.cpuDamping, expected);
}

TEST_F(BallTest, RallyCounterWrapsAt256)
{
    game.rallyHits = 255;
    game.playerPaddleY = 384.0f;
    putBallInPlay(135.0f, 384.0f, -10.0f, 0.0f);
    updateBall();
    EXPECT_EQ(game.rallyHits, 0);
}

TEST_F(BallTest, AHitLeavesAFlashWhereTheBallMetThePaddle)
{
    game.playerPaddleY = 384.0f;
    putBallInPlay(135.0f, 384.0f, -10.0f, 0.0f);
    updateBall();
    ASSERT_EQ(ballHitFlashes.count, 1);
    EXPECT_EQ(ballHitFlashes.flashes[0].x, 125.0f);  // after this step's travel
    EXPECT_EQ(ballHitFlashes.flashes[0].y, 384.0f);
    EXPECT_EQ(ballHitFlashes.flashes[0].radius, 80.0f);  // five times the countdown
    // The next step without a hit leaves none.
    updateBall();
    // The ball left the hit at 135 with velocity 10.25, so this step ends at 145.25, out of the
    // paddle's reach, and the old flash is dropped.
    EXPECT_EQ(ballHitFlashes.count, 0);
}

// One in-play step from a ball with no vertical motion (so the straightening
// leaves it alone), with the player's paddle at y 384 and the computer's at 300.
struct HitWindowCase {
    const char* name;
    float x, y, vx;
    int hits;
};

class HitWindowTest : public GLTest, public ::testing::WithParamInterface<HitWindowCase> {};

TEST_P(HitWindowTest, LimitsAreAsDrawn)
{
    const HitWindowCase c = GetParam();
    game.playerPaddleY = 384.0f;
    game.cpuPaddleY = 300.0f;
    putBallInPlay(c.x, c.y, c.vx, 0.0f);
    updateBall();
    EXPECT_EQ(game.rallyHits, c.hits);
    // The direction must flip on a hit and stay as it was on a miss, whichever way the ball came.
    EXPECT_EQ(game.ballVX > 0.0f, (c.vx > 0.0f) != (c.hits == 1));
}

// After 10 px of travel the player's window runs from just above 90 up to and including 132, the
// computer's from 892 to just below 934. Vertically the ball must be less than 80 px from the
// paddle's centre: 384 - 80 = 304 misses, 304.5 hits.
INSTANTIATE_TEST_SUITE_P(Edges, HitWindowTest,
                         ::testing::Values(HitWindowCase{"PlayerFaceIsInside", 142.0f, 384.0f, -10.0f, 1},
                                           HitWindowCase{"PlayerPlaneShiftedIsOutside", 100.0f, 384.0f, -10.0f, 0},
                                           HitWindowCase{"JustInsidePlayerPlane", 100.5f, 384.0f, -10.0f, 1},
                                           HitWindowCase{"JustPastPlayerFace", 142.5f, 384.0f, -10.0f, 0},
                                           HitWindowCase{"PlayerTopEndIsOutside", 135.0f, 304.0f, -10.0f, 0},
                                           HitWindowCase{"PlayerBottomEndIsOutside", 135.0f, 464.0f, -10.0f, 0},
                                           HitWindowCase{"JustInsidePlayerTop", 135.0f, 304.5f, -10.0f, 1},
                                           HitWindowCase{"JustInsidePlayerBottom", 135.0f, 463.5f, -10.0f, 1},
                                           HitWindowCase{"PlayerSideIgnoresDirection", 122.0f, 384.0f, 10.0f, 1},
                                           HitWindowCase{"ComputerFaceIsInside", 882.0f, 300.0f, 10.0f, 1},
                                           HitWindowCase{"ComputerPlaneShiftedIsOutside", 924.0f, 300.0f, 10.0f, 0},
                                           HitWindowCase{"ComputerTopEndIsOutside", 885.0f, 220.0f, 10.0f, 0},
                                           HitWindowCase{"ComputerBottomEndIsOutside", 885.0f, 380.0f, 10.0f, 0},
                                           HitWindowCase{"JustInsideComputerBottom", 885.0f, 379.5f, 10.0f, 1}),
                         [](const ::testing::TestParamInfo<HitWindowCase>& param) {
                             return std::string(param.param.name);
                         });

// Points and walls with both paddles far out of the way.
TEST_F(BallTest, TheEdgeItselfIsNoPoint)
{
    game.playerPaddleY = game.cpuPaddleY = -1000.0f;
    putBallInPlay(10.0f, 384.0f, -10.0f, 0.0f);
    updateBall();
    EXPECT_EQ(game.ballX, 0.0f);
    EXPECT_EQ(game.cpuScore, 0);
    updateBall();
    EXPECT_EQ(game.cpuScore, 1);
    EXPECT_EQ(game.serveCountdown, 128);

    // The point restarted the serve countdown, so the ball must be put in play again before the
    // right edge can be tried.
    putBallInPlay(1014.0f, 384.0f, 10.0f, 0.0f);
    updateBall();
    EXPECT_EQ(game.ballX, 1024.0f);
    EXPECT_EQ(game.playerScore, 0);
    updateBall();
    EXPECT_EQ(game.playerScore, 1);
}

TEST_F(BallTest, PointServesFromTheCentreAndClearsTheRally)
{
    game.playerPaddleY = -1000.0f;
    game.ballGravity = 0.3f;
    game.rallyHits = 9;
    game.bonusState = 2;
    putBallInPlay(5.0f, 100.0f, -20.0f, 3.0f);
    updateBall();
    EXPECT_EQ(game.cpuScore, 1);
    EXPECT_EQ(game.playerScore, 0);
    EXPECT_EQ(game.ballX, 512.0f);
    EXPECT_EQ(game.ballY, 384.0f);
    EXPECT_EQ(game.ballVX, -10.0f);
    EXPECT_EQ(game.ballVY, 1.0f);
    EXPECT_EQ(game.serveCountdown, 128);
    EXPECT_EQ(game.rallyHits, 0);
    EXPECT_EQ(game.bonusState, 0);
    EXPECT_EQ(game.ballGravity, 0.0f);
}

TEST_F(BallTest, WallsBounceOnlyBeyondTheEdge)
{
    game.playerPaddleY = game.cpuPaddleY = -1000.0f;
    putBallInPlay(512.0f, 1.0f, -10.0f, -1.0f);
    updateBall();
    EXPECT_EQ(game.ballY, 0.0f);
    // Only the sign is checked, since the straightening may already have changed the size of the
    // vertical velocity.
    EXPECT_LT(game.ballVY, 0.0f);
    const float travelled = game.ballY + game.ballVY;
    updateBall();
    EXPECT_GT(game.ballVY, 0.0f);
    // Stepped back by one frame's travel of the reflected velocity.
    EXPECT_EQ(game.ballY, travelled + game.ballVY);

    putBallInPlay(512.0f, 767.0f, -10.0f, 1.0f);
    updateBall();
    EXPECT_EQ(game.ballY, 768.0f);
    EXPECT_GT(game.ballVY, 0.0f);
    updateBall();
    EXPECT_LT(game.ballVY, 0.0f);
}

TEST_F(BallTest, FullServeCountdownFlattensTheServe)
{
    for (int frame = 1; frame <= 112; ++frame) {
        updateBall();
        EXPECT_EQ(game.serveCountdown, 128 - frame);
    }
    EXPECT_EQ(game.ballX, 512.0f);
    EXPECT_EQ(game.ballY, 384.0f);
    EXPECT_NEAR(game.ballVX, -10.045, 5e-4);
    EXPECT_NEAR(game.ballVY, 0.326, 5e-4);
    // The straightening turns the velocity without changing its length: the serve of (-10, 1)
    // keeps its speed of sqrt(101), about 10.05.
    EXPECT_NEAR(std::hypot(game.ballVX, game.ballVY), std::sqrt(101.0), 1e-4);
}

TEST_F(BallTest, GravityFromABonusIsClearedOnThe7822ndInPlayFrame)
{
    // Gravity shrinks by 0.9995 a frame and becomes exactly 0 once below 0.01, which from 0.5
    // takes ln(50) / 0.0005, about 7822 frames. The value passes so close to the limit there that
    // a change in float rounding can move the frame.
    game.ballGravity = 0.5f;
    for (int frame = 1; frame <= 7822; ++frame) {
        // Held at the centre so that no hit, point or bounce interferes.
        putBallInPlay(512.0f, 384.0f, -10.0f, 0.0f);
        updateBall();
        if (frame < 7822) {
            ASSERT_GE(game.ballGravity, 0.01f) << "frame " << frame;
        }
    }
    EXPECT_EQ(game.ballGravity, 0.0f);
}

TEST_F(BallTest, GravityBendsTheBallDown)
{
    game.ballGravity = 0.5f;
    putBallInPlay(512.0f, 384.0f, -10.0f, 0.0f);
    updateBall();
    // The height is unchanged because the travel uses the old velocity; gravity first moves the
    // ball in the next step.
    EXPECT_EQ(game.ballY, 384.0f);
    EXPECT_GT(game.ballVY, 0.49f);
    EXPECT_EQ(game.ballGravity, 0.5f * 0.9995f);
}

TEST_F(BallTest, GlowDecaysFromTheHitPulse)
{
    updateBall();
    // Both values fit a loss of half the square from 0.8, the pulse a hit sets: 0.8 - 0.32 = 0.48,
    // then 0.48 - 0.1152 = 0.3648.
    EXPECT_FLOAT_EQ(game.ballPulse, 0.48f);
    updateBall();
    EXPECT_FLOAT_EQ(game.ballPulse, 0.3648f);
}

}  // namespace
