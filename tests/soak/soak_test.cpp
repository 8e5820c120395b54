// Long play: the whole game driven frame by frame through the real frame loop for
// a long time with a seeded generator, a driven clock that runs across the 32-bit
// wrap, and a scripted player whose mood changes every few minutes of play.
//
// Every GL call of every frame is made on the real context and glGetError is read
// after each frame, but past the first thousand frames only one pixel is
// rasterised (the soak checks the game's state; the rendering tests check
// pixels). The first stretch (start-up, serves, the first rallies and points) is
// drawn in full so the real fill path runs under the sanitizers too; what the
// game does is the same either way, and a frame drawn in full costs ten to
// twenty one-pixel ones.
//
// 200,000 frames (an hour of play at 60 fps) in the sanitizer build and 20,000
// in the release build by default; set VARNOCLE_SOAK_FRAMES to play longer, e.g.
// VARNOCLE_SOAK_FRAMES=2000000 ctest --test-dir build-sanitize -R soak.
// VARNOCLE_SOAK_FULL_FRAMES moves the switch to one-pixel drawing, so that a
// short run under a slow checker (valgrind) can cross it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "game/game_state.h"
#include "app/main_loop.h"
#include "platform/clock.h"
#include "platform/gl.h"
#include "support/game_invariants.h"
#include "support/game_setup.h"
#include "support/gl_test.h"
#include "support/input_events.h"
#include "support/soak_player.h"

namespace {

constexpr int FULLY_DRAWN_FRAMES = 1000;
constexpr int PATTERNS = 7;
constexpr int DIGESTED_FRAMES = 20000;  // what every build plays at least, unless told otherwise

int soakFrames()
{
    const char* frames = std::getenv("VARNOCLE_SOAK_FRAMES");
    return frames != nullptr ? std::max(1, std::atoi(frames)) : VARNOCLE_SOAK_DEFAULT_FRAMES;
}

int fullyDrawnFrames()
{
    const char* frames = std::getenv("VARNOCLE_SOAK_FULL_FRAMES");
    return frames != nullptr ? std::max(0, std::atoi(frames)) : FULLY_DRAWN_FRAMES;
}

struct Seen {
    int levelUps = 0;
    int gameResets = 0;
    int points = 0;
    int maxLevel = 0;
    int pausedFrames = 0;
    int lightningFrames = 0;
    int collections = 0;
    int patternsCollected = 0;  // one bit per target pattern in which a bonus was collected
    int maxRally = 0;
    bool targetCapped = false;
    bool clockWrapped = false;
};

}  // namespace

TEST(SoakTest, LongPlayKeepsTheGameSoundFrameAfterFrame)
{
    std::uint32_t clock = SOAK_CLOCK_START;
    DriveClock(clock);
    startTestGame(777);
    acceptOnlyInjectedInput();

    SoakPlayer player;
    Seen seen;
    std::uint64_t digest = STATE_DIGEST_START;
    const int frames = soakFrames();
    const int fullyDrawn = fullyDrawnFrames();
    for (int frame = 0; frame < frames; ++frame) {
        if (frame == fullyDrawn) drawOnlyOnePixel();
        playSoakFrame(player, frame);

        const GameState before = game;
        ASSERT_TRUE(runFrame()) << "frame " << frame;
        ASSERT_TRUE(gameInvariantsHold(game)) << "frame " << frame;
        const GLenum error = glGetError();
        ASSERT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << "frame " << frame;
        if (frame < DIGESTED_FRAMES) digest = addToStateDigest(digest, game);

        seen.levelUps += game.level > before.level;
        seen.gameResets += game.level == 0 && before.level > 0;
        seen.maxLevel = std::max(seen.maxLevel, game.level);
        seen.points += game.serveCountdown == 128 && before.serveCountdown != 128 && before.serveCountdown != 129;
        seen.pausedFrames += game.paused;
        seen.lightningFrames += game.bonusState == 1;
        seen.maxRally = std::max<int>(seen.maxRally, game.rallyHits);
        seen.targetCapped |= game.targetSize >= 768.0f;
        if (game.ballGravity > before.ballGravity) {  // nothing but a collected bonus raises it
            ++seen.collections;
            seen.patternsCollected |= 1 << (game.level % PATTERNS);
        }

        const std::uint32_t next = soakClockAfter(clock, frame);
        seen.clockWrapped |= static_cast<std::int32_t>(next) < 0 && static_cast<std::int32_t>(clock) > 0;
        clock = next;
        DriveClock(clock);
    }
    drawEveryPixel();

    std::printf(
        "soak: %d frames (%d drawn in full): %d points, %d level-ups (highest level %d), %d game resets, "
        "%d paused frames, %d lightning frames, %d bonuses collected (patterns 0x%02x), longest rally %d hits, "
        "target %s its cap, clock %s\n",
        frames, std::min(frames, fullyDrawn), seen.points, seen.levelUps, seen.maxLevel, seen.gameResets,
        seen.pausedFrames, seen.lightningFrames, seen.collections, seen.patternsCollected, seen.maxRally,
        seen.targetCapped ? "reached" : "did not reach", seen.clockWrapped ? "wrapped" : "did not wrap");

    // Mouse, button and keys alone: the same game, frame by frame, as every
    // earlier version played from this script.
    if (frames >= DIGESTED_FRAMES) {
        EXPECT_EQ(digest, 0x3acae119713d7078ull) << std::hex << "digest 0x" << digest;
    }

    // The play really went through the game's states.
    if (frames >= 200000) {
        EXPECT_TRUE(seen.clockWrapped);
        EXPECT_GE(seen.points, 200);
        EXPECT_GT(seen.maxLevel, 50);
        EXPECT_GT(seen.gameResets, 0);
        EXPECT_GT(seen.pausedFrames, 1000);
        EXPECT_TRUE(seen.targetCapped);
        EXPECT_EQ(seen.patternsCollected, (1 << PATTERNS) - 1) << "a bonus collected in every target pattern";
    } else if (frames >= 20000) {
        EXPECT_TRUE(seen.clockWrapped);
        EXPECT_GT(seen.points, 10);
        EXPECT_GT(seen.levelUps, 3);
        EXPECT_GT(seen.pausedFrames, 100);
        EXPECT_GT(seen.lightningFrames, 0);
    }
}
