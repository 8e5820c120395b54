// Long play: the whole game, drawing included, driven frame by frame through the
// real frame loop for many thousands of frames with a seeded generator, a driven
// clock that runs across the 32-bit wrap, and input that mixes wandering and
// tracking pointer paths, held buttons, pauses, A presses and focus changes.
//
// 20,000 frames (five and a half minutes of play) in the sanitizer build and
// 3,000 in the release build by default; set VARNOCLE_SOAK_FRAMES to play longer,
// e.g. VARNOCLE_SOAK_FRAMES=200000 ctest --test-dir build -R soak.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "app/game_state.h"
#include "app/main_loop.h"
#include "platform/clock.h"
#include "platform/gl.h"
#include "support/game_invariants.h"
#include "support/game_setup.h"
#include "support/input_events.h"

namespace {

int soakFrames()
{
    const char* frames = std::getenv("VARNOCLE_SOAK_FRAMES");
    return frames != nullptr ? std::max(1, std::atoi(frames)) : VARNOCLE_SOAK_DEFAULT_FRAMES;
}

struct Seen {
    int levelUps = 0;
    int gameResets = 0;
    int points = 0;
    int pausedFrames = 0;
    int lightningFrames = 0;
    int collections = 0;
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
    const int frames = soakFrames();
    for (int frame = 0; frame < frames; ++frame) {
        // The player: follows the ball most of the time, wanders off for a while
        // now and then (with the button held the pointer may leave the window).
        if (chance(script) < 0.004) tracking = !tracking;
        if (tracking) {
            const int jitter = static_cast<int>(script() % 41) - 20;
            if (std::isfinite(game.ballY))
                mouseY = static_cast<int>(std::clamp(game.ballY, -1000.0f, 2000.0f)) + jitter;
        } else {
            mouseY += static_cast<int>(script() % 61) - 30;
            mouseY = std::clamp(mouseY, buttonHeld ? -300 : 0, buttonHeld ? 1068 : 767);
        }
        pushMouseMotion(100, mouseY);
        if (chance(script) < 0.01) {
            buttonHeld = !buttonHeld;
            pushMouseButton(SDL_BUTTON_LEFT, buttonHeld);
        }
        if (chance(script) < (game.paused ? 0.02 : 0.002)) tapKey(SDLK_p);  // short pauses, now and then
        if (chance(script) < 0.0015) tapKey(SDLK_a);
        if (chance(script) < 0.001) {
            pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
            pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
            buttonHeld = false;
        }

        const GameState before = game;
        ASSERT_TRUE(runFrame()) << "frame " << frame;
        ASSERT_TRUE(gameInvariantsHold(game)) << "frame " << frame;
        const GLenum error = glGetError();
        ASSERT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << "frame " << frame;

        seen.levelUps += game.level > before.level;
        seen.gameResets += game.level == 0 && before.level > 0;
        seen.points += game.serveCountdown == 128 && before.serveCountdown != 128 && before.serveCountdown != 129;
        seen.pausedFrames += game.paused;
        seen.lightningFrames += game.bonusState == 1;
        seen.collections += before.bonusState == 2 && game.bonusState == 0 && game.ballGravity > 0.0f;

        // 60 frames a second: 16 or 17 milliseconds a frame.
        const std::uint32_t next = clock + (frame % 3 == 2 ? 16u : 17u);
        seen.clockWrapped |= static_cast<std::int32_t>(next) < 0 && static_cast<std::int32_t>(clock) > 0;
        clock = next;
        DriveClock(clock);
    }

    // The play really went through the game's states.
    if (frames >= 20000) {
        EXPECT_TRUE(seen.clockWrapped);
        EXPECT_GT(seen.points, 10);
        EXPECT_GT(seen.levelUps, 3);
        EXPECT_GT(seen.pausedFrames, 100);
        EXPECT_GT(seen.lightningFrames, 0);
    }
    RecordProperty("levelUps", seen.levelUps);
    RecordProperty("gameResets", seen.gameResets);
    RecordProperty("points", seen.points);
    RecordProperty("collections", seen.collections);
    std::printf(
        "soak: %d frames, %d points, %d level-ups, %d game resets, %d paused frames, %d lightning frames, "
        "%d bonuses collected\n",
        frames, seen.points, seen.levelUps, seen.gameResets, seen.pausedFrames, seen.lightningFrames, seen.collections);
}
