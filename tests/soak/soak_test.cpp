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
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "app/game_state.h"
#include "app/main_loop.h"
#include "platform/clock.h"
#include "platform/gl.h"
#include "support/game_invariants.h"
#include "support/game_setup.h"
#include "support/gl_test.h"
#include "support/input_events.h"

namespace {

constexpr int FULLY_DRAWN_FRAMES = 1000;
constexpr int FRAMES_PER_ROUND = 50000;  // about fourteen minutes of play: each mood in turn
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

// How the scripted player plays for a while.
enum class Mood {
    Casual,    // follows the ball but wanders off now and then, presses A and P at times: points both ways, resets
    Climbing,  // never misses and skips levels with A: the level climbs far
    Marathon,  // meets the ball dead centre and touches nothing else: long rallies, the target grows to its cap
};

Mood moodAt(int frame)
{
    const int minute = (frame % FRAMES_PER_ROUND) / 3600;
    return minute < 3 ? Mood::Casual : minute < 7 ? Mood::Climbing : Mood::Marathon;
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
    // Starts a minute before the 32-bit millisecond counter wraps to negative.
    std::uint32_t clock = 0x7FFFFFFFu - 60000u;
    DriveClock(clock);
    startTestGame(777);
    acceptOnlyInjectedInput();

    std::mt19937 script(4242);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    int mouseY = 384;
    bool buttonHeld = false;
    bool tracking = true;
    Seen seen;
    std::uint64_t digest = STATE_DIGEST_START;
    const int frames = soakFrames();
    const int fullyDrawn = fullyDrawnFrames();
    for (int frame = 0; frame < frames; ++frame) {
        if (frame == fullyDrawn) drawOnlyOnePixel();
        const Mood mood = moodAt(frame);

        // The player: follows the ball most of the time; when casual, wanders off
        // for a while now and then (with the button held the pointer may leave
        // the window).
        if (mood != Mood::Casual) {
            tracking = true;
        } else if (chance(script) < 0.004) {
            tracking = !tracking;
        }
        if (tracking) {
            // Aims at where the ball will be, so that even a very fast ball meets the paddle.
            const float aim = game.ballY + game.ballVY + game.ballGravity;
            const int jitter = mood == Mood::Marathon ? 0 : static_cast<int>(script() % 41) - 20;
            if (std::isfinite(aim)) mouseY = static_cast<int>(std::clamp(aim, -1000.0f, 2000.0f)) + jitter;
        } else {
            mouseY += static_cast<int>(script() % 61) - 30;
            mouseY = std::clamp(mouseY, buttonHeld ? -300 : 0, buttonHeld ? 1068 : 767);
        }
        pushMouseMotion(100, mouseY);
        if (chance(script) < 0.01 && (mood != Mood::Marathon || buttonHeld)) {
            buttonHeld = !buttonHeld;
            pushMouseButton(SDL_BUTTON_LEFT, buttonHeld);
        }
        if (chance(script) < (game.paused ? 0.02 : 0.002)) tapKey(SDLK_p);  // short pauses, now and then
        if (mood == Mood::Casual && chance(script) < 0.0015) tapKey(SDLK_a);
        if (mood == Mood::Climbing && chance(script) < 0.004) tapKey(SDLK_a);
        if (mood == Mood::Casual && chance(script) < 0.001) {
            pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
            pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
            buttonHeld = false;
        }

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

        // 60 frames a second: 16 or 17 milliseconds a frame.
        const std::uint32_t next = clock + (frame % 3 == 2 ? 16u : 17u);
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
