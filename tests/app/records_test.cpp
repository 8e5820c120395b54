// The records worked out from the game's state after each frame: rallies past
// the game's own wrapping counter, whose point it was when the level step has
// already cleared the scores, games and levels; and the line that shows them
// in paused frames only.
#include <gtest/gtest.h>

#include <vector>

#include "app/main_loop.h"
#include "app/records.h"
#include "game/game_state.h"
#include "platform/clock.h"
#include "render/records_line.h"
#include "support/desktop_probe.h"
#include "support/game_setup.h"
#include "support/gl_test.h"
#include "support/input_events.h"

namespace {

// The state a frame leaves, as far as the watch looks at it.
void runningFrame()
{
    game.paused = 0;
    game.ballPulse = game.ballPulse * 0.6f;  // decays in every running frame without a hit
}

void hitFrame()
{
    game.paused = 0;
    game.ballPulse = 0.8f;
    game.ballVX = -game.ballVX;
    game.rallyHits = static_cast<std::uint8_t>(game.rallyHits + 1);
}

// The frame of a point: the ball back at its serve, the scores as the level
// step leaves them.
void pointFrame(int playerScore, int cpuScore, int level)
{
    runningFrame();
    game.serveCountdown = 128;
    game.ballVX = -10.0f;
    game.rallyHits = 0;
    game.playerScore = playerScore;
    game.cpuScore = cpuScore;
    game.level = level;
}

// The serve counted down: the ball in play, going towards ballVX's side.
void inPlay(float ballVX)
{
    runningFrame();
    game.serveCountdown = 16;
    game.ballVX = ballVX;
}

class RecordsWatch : public ::testing::Test {
   protected:
    void SetUp() override
    {
        resetGameState();
        startRecordsWatch(Records{});
    }
};

}  // namespace

// A rally is the paddle hits from a serve to its point, however long: the
// game's counter wraps at 256 and restarts at a level-up, the record does not.
TEST_F(RecordsWatch, ARallyCountsEveryHitFromServeToPoint)
{
    inPlay(-10.0f);
    EXPECT_FALSE(watchFrameForRecords());
    for (int hit = 0; hit < 300; ++hit) {
        hitFrame();
        watchFrameForRecords();
        runningFrame();
        watchFrameForRecords();
        if (hit == 150) {
            game.level = 1;  // an A press in mid-rally
            game.rallyHits = 0;
            watchFrameForRecords();
        }
    }
    // A paused frame holds no hit, whatever the glow shows.
    game.paused = 1;
    game.ballPulse = 0.8f;
    EXPECT_TRUE(watchFrameForRecords()) << "pausing with news unsaved saves them";
    pointFrame(0, 1, 1);
    watchFrameForRecords();
    inPlay(-10.0f);
    watchFrameForRecords();
    hitFrame();
    watchFrameForRecords();

    const RecordsNews news = takeRecordsNews();
    EXPECT_EQ(news.bests.longestRally, 300);
    EXPECT_EQ(news.bests.highestLevel, 1);
    EXPECT_EQ(news.newGames, 1);
    EXPECT_EQ(news.newPoints, 0);
    EXPECT_FALSE(recordsNewsWaiting());
}

// Where the level step has cleared the scores in the frame of the point.
TEST_F(RecordsWatch, WhosePointItWasIsKnownWhenTheScoresAreCleared)
{
    const struct {
        const char* what;
        int playerBefore, cpuBefore, levelBefore;
        float ballVX;  // which way the ball went
        int playerAfter, cpuAfter, levelAfter;
        int pointsWon, highestLevel;
        bool saveNow;
    } cases[] = {
        {"the player's point", 1, 0, 2, 10.0f, 2, 0, 2, 1, 2, false},
        {"the computer's point", 1, 0, 2, -10.0f, 1, 1, 2, 0, 2, false},
        {"the player's third point, a level up", 2, 1, 2, 10.0f, 0, 0, 3, 1, 3, true},
        {"the computer's point and an A press", 2, 1, 2, -10.0f, 0, 0, 3, 0, 3, true},
        {"the computer's point and an A press, the player at 1", 1, 1, 2, 10.0f, 0, 0, 3, 0, 3, true},
        {"the computer's third point, back to level 0", 0, 2, 2, -10.0f, 0, 0, 0, 0, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetGameState();
        game.playerScore = c.playerBefore;
        game.cpuScore = c.cpuBefore;
        game.level = c.levelBefore;
        startRecordsWatch(Records{});
        inPlay(c.ballVX);
        watchFrameForRecords();
        pointFrame(c.playerAfter, c.cpuAfter, c.levelAfter);
        EXPECT_EQ(watchFrameForRecords(), c.saveNow);
        const RecordsNews news = takeRecordsNews();
        EXPECT_EQ(news.newPoints, c.pointsWon);
        EXPECT_EQ(news.bests.highestLevel, c.highestLevel);
        EXPECT_EQ(news.newGames, 1);
    }
}

// A game counts from its first point and ends with the computer's third; the
// kept records are the start, and only better ones replace them.
TEST_F(RecordsWatch, GamesCountFromTheirFirstPointAndKeptRecordsStand)
{
    Records kept;
    kept.highestLevel = 9;
    kept.longestRally = 50;
    kept.gamesPlayed = 4;
    startRecordsWatch(kept);
    game.cpuScore = 2;
    inPlay(-10.0f);
    watchFrameForRecords();
    pointFrame(0, 0, 0);  // game over
    EXPECT_TRUE(watchFrameForRecords());
    RecordsNews news = takeRecordsNews();
    EXPECT_EQ(news.newGames, 1);
    EXPECT_EQ(news.bests.gamesPlayed, 5);
    EXPECT_EQ(news.bests.highestLevel, 9);
    EXPECT_EQ(news.bests.longestRally, 50);

    // The next game begins with its first point, not before.
    for (int frame = 0; frame < 10; ++frame) {
        runningFrame();
        EXPECT_FALSE(watchFrameForRecords());
    }
    EXPECT_FALSE(recordsNewsWaiting());
    inPlay(10.0f);
    watchFrameForRecords();
    pointFrame(1, 0, 0);
    EXPECT_FALSE(watchFrameForRecords()) << "a point alone is saved later, not at once";
    game.paused = 1;
    EXPECT_TRUE(watchFrameForRecords());
    news = takeRecordsNews();
    EXPECT_EQ(news.newGames, 1);
    EXPECT_EQ(news.newPoints, 1);
    // A level reached while paused (the A key) is a record at once.
    game.level = 10;
    EXPECT_TRUE(watchFrameForRecords());
    EXPECT_EQ(takeRecordsNews().bests.highestLevel, 10);
}

namespace {

// White pixels of the window in the band under the score.
int whitePixelsUnderTheScore()
{
    std::vector<std::uint8_t> band(1024 * 24 * 4);
    glReadPixels(0, 768 - 64, 1024, 24, GL_RGBA, GL_UNSIGNED_BYTE, band.data());
    int white = 0;
    for (std::size_t i = 0; i < band.size(); i += 4)
        white += band[i] == 255 && band[i + 1] == 255 && band[i + 2] == 255;
    return white;
}

class RecordsLine : public GLTest {};

}  // namespace

TEST_F(RecordsLine, DrawnInPausedFramesOnlyAndOnlyWithRecords)
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    Records kept;
    kept.highestLevel = 12;
    kept.longestRally = 31;
    startRecordsWatch(kept);
    game.paused = 0;
    drawRecordsLine(recordsLine());
    EXPECT_EQ(whitePixelsUnderTheScore(), 0) << "drawn in a running frame";
    game.paused = 1;
    drawRecordsLine(recordsLine());
    EXPECT_GT(whitePixelsUnderTheScore(), 200) << "not drawn in a paused frame";

    glClear(GL_COLOR_BUFFER_BIT);
    startRecordsWatch(Records{});
    drawRecordsLine(recordsLine());
    EXPECT_EQ(whitePixelsUnderTheScore(), 0) << "a line with nothing to show";
}

// The real frame, paused with P through the event path: the line is there
// under the score, and nowhere else does the frame change.
TEST(RecordsPausedFrame, ShowsTheLineUnderTheScore)
{
    DriveClock(100000);
    startTestGame(4242);
    acceptOnlyInjectedInput();
    tapKey(SDLK_p);
    ASSERT_TRUE(runFrame());
    ASSERT_EQ(game.paused, 1);
    const SDL_Rect area = windowOnScreen(gameXWindow());
    const SDL_Rect whole{area.x, area.y, 1024, 768};
    ASSERT_TRUE(runFrame());
    const std::vector<std::uint8_t> without = screenPixels(whole);

    Records kept;
    kept.highestLevel = 3;
    kept.longestRally = 8;
    startRecordsWatch(kept);
    ASSERT_TRUE(runFrame());
    const std::vector<std::uint8_t> with = screenPixels(whole);
    ASSERT_EQ(with.size(), without.size());
    int changed = 0, outside = 0;
    for (std::size_t i = 0; i < with.size(); i += 3) {
        if (with[i] == without[i] && with[i + 1] == without[i + 1] && with[i + 2] == without[i + 2]) continue;
        const int x = static_cast<int>(i / 3 % 1024), y = static_cast<int>(i / 3 / 1024);
        ++changed;
        outside += y < 44 || y >= 60 || x < 512 - 4 * 34 || x >= 512 + 4 * 34;
    }
    EXPECT_GT(changed, 100);
    EXPECT_EQ(outside, 0);
    ReleaseClock();
}
