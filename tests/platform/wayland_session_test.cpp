// The game on a Wayland compositor without X: keys, the pause on leaving for
// another client, and the pointer held at the paddle. native_wayland.sh runs
// these one process each on the compositor it starts, with a virtual pointer and
// keyboard; the plain test run leaves them out.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/game_state.h"
#include "app/main_loop.h"
#include "platform/input.h"
#include "platform/presentation.h"
#include "platform/sdl_window.h"
#include "support/desktop_probe.h"
#include "support/game_setup.h"

namespace {

// Why the compositor these tests need is not there, or null.
const char* sessionMissing()
{
    if (std::getenv("WAYLAND_DISPLAY") == nullptr) return "needs the compositor that native_wayland.sh starts";
    return nullptr;
}

pid_t spawn(const char* const* argv)
{
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return 0;
    return pid;
}

// Hands a line to the helper that native_wayland.sh keeps listening on the
// pipe VARNOCLE_WAYLAND_INPUT names: the compositor's virtual mouse and keyboard.
void sendInput(const std::string& command)
{
    const char* pipe = std::getenv("VARNOCLE_WAYLAND_INPUT");
    ASSERT_NE(pipe, nullptr) << "no input helper";
    FILE* out = std::fopen(pipe, "w");
    ASSERT_NE(out, nullptr);
    std::fprintf(out, "%s\n", command.c_str());
    std::fclose(out);
}

// Keys by their evdev codes, as a keyboard sends them.
constexpr int KEY_CODE_P = 25;
constexpr int KEY_CODE_ESCAPE = 1;

void typeKey(int code)
{
    sendInput("key " + std::to_string(code));
}

void movePointer(int dx, int dy)
{
    sendInput("motion " + std::to_string(dx) + " " + std::to_string(dy));
}

bool focused()
{
    return (SDL_GetWindowFlags(platformWindow()) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

class WaylandSession : public ::testing::Test {
   protected:
    void SetUp() override
    {
        if (const char* why = sessionMissing()) GTEST_SKIP() << why;
        startTestGame(4242);
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "wayland");
        // A new window has the focus once the compositor says so.
        ASSERT_TRUE(runFramesUntil(focused, 400)) << "the game window never got the keyboard focus";
        // Play that began before the compositor gave the focus began paused,
        // as it does for a player: P starts it.
        if (game.paused) {
            typeKey(KEY_CODE_P);
            ASSERT_TRUE(runFramesUntil([] { return game.paused == 0; }, 400)) << "P did not start play";
        }
    }
};

}  // namespace

TEST_F(WaylandSession, PPausesAndResumesAndEscapeEndsTheLoop)
{
    typeKey(KEY_CODE_P);
    ASSERT_TRUE(runFramesUntil([] { return game.paused == 1; }, 400)) << "P did not pause";
    typeKey(KEY_CODE_P);
    ASSERT_TRUE(runFramesUntil([] { return game.paused == 0; }, 400)) << "P did not resume";
    typeKey(KEY_CODE_ESCAPE);
    bool ended = false;
    for (int frame = 0; frame < 400 && !ended; ++frame) {
        ended = !runFrame();
        SDL_Delay(5);
    }
    EXPECT_TRUE(ended) << "Escape did not end the frame loop";
}

TEST_F(WaylandSession, AnotherClientTakingTheFocusPausesTheGameUntilP)
{
    // Another program's window opens and the compositor gives it the focus.
    const char* other = std::getenv("VARNOCLE_OTHER_CLIENT");
    ASSERT_NE(other, nullptr) << "VARNOCLE_OTHER_CLIENT names no program";
    const char* argv[] = {other, nullptr};
    const pid_t pid = spawn(argv);
    ASSERT_NE(pid, 0);
    const bool paused = runFramesUntil([] { return game.paused == 1; }, 2000);
    const bool lostFocus = !focused();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(lostFocus) << "the other client never took the focus";
    ASSERT_TRUE(paused) << "losing the focus did not pause the game";

    // Back in the game: still paused until P.
    ASSERT_TRUE(runFramesUntil(focused, 400)) << "the focus never came back";
    for (int frame = 0; frame < 20; ++frame) ASSERT_TRUE(runFrame());
    EXPECT_EQ(game.paused, 1);
    typeKey(KEY_CODE_P);
    EXPECT_TRUE(runFramesUntil([] { return game.paused == 0; }, 400)) << "P did not resume";
}

TEST_F(WaylandSession, PaddleFollowsThePointerWhichStaysHeldOverTheWindow)
{
    // Into the window first: Wayland gives a client the pointer only there.
    movePointer(400, 300);
    ASSERT_TRUE(runFramesUntil([] { return game.playerPaddleY > 0.0f; }, 400)) << "no pointer motion reached the game";
    // The next frame asks for the hold, and the compositor grants it a round
    // trip later; motion on the way meanwhile may be lost to the change.
    for (const Uint32 start = SDL_GetTicks(); SDL_GetTicks() - start < 500;) ASSERT_TRUE(runFrame());

    // Down, then up: the paddle follows in the frame's pixels, whatever the
    // window's scale (a tiling compositor sizes the window itself).
    float before = game.playerPaddleY;
    movePointer(0, 120);
    ASSERT_TRUE(runFramesUntil([&] { return game.playerPaddleY > before + 40.0f; }, 400))
        << "the paddle stayed at " << game.playerPaddleY;
    before = game.playerPaddleY;
    movePointer(0, -60);
    ASSERT_TRUE(runFramesUntil([&] { return game.playerPaddleY < before - 20.0f; }, 400))
        << "the paddle stayed at " << game.playerPaddleY;

    // Far past the window's right edge: a free pointer would leave the window
    // and the game would hear no more of it; the held one still moves the paddle.
    movePointer(3000, 0);
    for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(runFrame());
    before = game.playerPaddleY;
    movePointer(0, 80);
    EXPECT_TRUE(runFramesUntil([&] { return game.playerPaddleY > before + 30.0f; }, 400))
        << "the pointer was not held: the paddle stayed at " << game.playerPaddleY;
    EXPECT_EQ(game.paused, 0);
}

TEST_F(WaylandSession, F11FillsTheOutputAndComesBack)
{
    constexpr int KEY_CODE_F11 = 87;
    int width = 0, height = 0;
    SDL_GetWindowSize(platformWindow(), &width, &height);
    // Full screen is the compositor's to give: the window covers the output.
    typeKey(KEY_CODE_F11);
    ASSERT_TRUE(runFramesUntil(
        [] {
            int w = 0, h = 0;
            SDL_GetWindowSize(platformWindow(), &w, &h);
            return FullScreen() && w == 1280 && h == 1024;
        },
        400))
        << "the window did not cover the 1280 x 1024 output";
    typeKey(KEY_CODE_F11);
    ASSERT_TRUE(runFramesUntil(
        [&] {
            int w = 0, h = 0;
            SDL_GetWindowSize(platformWindow(), &w, &h);
            return !FullScreen() && w == width && h == height;
        },
        400))
        << "the window did not come back to " << width << " x " << height;
    EXPECT_EQ(game.paused, 0);
}
