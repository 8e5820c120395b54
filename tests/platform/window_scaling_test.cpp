// Screens that cannot hold the 1024 x 768 window, and full screen: the window
// fits the screen, the whole frame is shown scaled, and the pointer works in the
// frame's pixels at every size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game/game_state.h"
#include "app/main_loop.h"
#include "render/progress.h"
#include "platform/clock.h"
#include "platform/gl.h"
#include "platform/presentation.h"
#include "platform/window.h"
#include "render/glass_shader.h"
#include "render/scene_target.h"
#include "support/desktop_probe.h"
#include "support/game_setup.h"
#include "support/gl_test.h"

namespace {

constexpr int FRAME_W = 1024;
constexpr int FRAME_H = 768;

// The frame as drawn, RGB, rows top to bottom.
std::vector<std::uint8_t> drawnFrame()
{
    std::vector<std::uint8_t> bottomUp(FRAME_W * FRAME_H * 3);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, FrameFramebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, FRAME_W, FRAME_H, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    for (int row = 0; row < FRAME_H; ++row)
        std::copy_n(&bottomUp[static_cast<std::size_t>(FRAME_H - 1 - row) * FRAME_W * 3], FRAME_W * 3,
                    &topDown[static_cast<std::size_t>(row) * FRAME_W * 3]);
    return topDown;
}

// The largest difference of any channel between what the screen shows in the
// box (within a capture of the given width) and the frame stretched over the
// box with linear filtering, sampled at each screen pixel's centre.
int worstScalingError(const std::vector<std::uint8_t>& frame, const std::vector<std::uint8_t>& screen, int screenWidth,
                      const SDL_Rect& box)
{
    auto texel = [&](int x, int y, int c) {
        x = std::clamp(x, 0, FRAME_W - 1);
        y = std::clamp(y, 0, FRAME_H - 1);
        return static_cast<double>(frame[(static_cast<std::size_t>(y) * FRAME_W + x) * 3 + c]);
    };
    int worst = 0;
    for (int y = 0; y < box.h; ++y) {
        const double v = (y + 0.5) * FRAME_H / box.h - 0.5;
        const int y0 = static_cast<int>(std::floor(v));
        const double fy = v - y0;
        for (int x = 0; x < box.w; ++x) {
            const double u = (x + 0.5) * FRAME_W / box.w - 0.5;
            const int x0 = static_cast<int>(std::floor(u));
            const double fx = u - x0;
            for (int c = 0; c < 3; ++c) {
                const double expected = (1 - fy) * ((1 - fx) * texel(x0, y0, c) + fx * texel(x0 + 1, y0, c)) +
                                        fy * ((1 - fx) * texel(x0, y0 + 1, c) + fx * texel(x0 + 1, y0 + 1, c));
                const int shown = screen[(static_cast<std::size_t>(box.y + y) * screenWidth + box.x + x) * 3 + c];
                worst = std::max(worst, static_cast<int>(std::lround(std::fabs(expected - shown))));
            }
        }
    }
    return worst;
}

// Pixels of the area (within a capture of the given width) where two captures differ.
int differingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width,
                    const SDL_Rect& area)
{
    int count = 0;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
            if (!std::equal(&a[at], &a[at] + 3, &b[at])) ++count;
        }
    return count;
}

// Pointer at screen y: the frame row the paddle goes to.
bool paddleFollowsPointerTo(int screenX, int screenY, int frameY)
{
    game.paused = 0;
    putPointer(screenX, screenY);
    return runFramesUntil([frameY] { return game.playerPaddleY == static_cast<float>(frameY); });
}

class SmallScreenTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        DriveClock(100000);
        useTestScreen(800, 600);
        startTestGame(12345);
    }
};

class FullScreenTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        DriveClock(100000);
        startTestGame(12345);
    }
};

}  // namespace

TEST_F(SmallScreenTest, TheWindowFitsTheScreenAndShowsTheWholeFrame)
{
    const SDL_Point screen = screenSize();
    ASSERT_EQ(screen.x, 800);
    ASSERT_EQ(screen.y, 600);
    const SDL_Rect area = windowOnScreen(gameXWindow());
    EXPECT_TRUE(area.x >= 0 && area.y >= 0 && area.x + area.w <= 800 && area.y + area.h <= 600) << describe(area);
    EXPECT_TRUE(sameRect(area, SDL_Rect{0, 0, 800, 600})) << "not the largest 4:3 window: " << describe(area);

    // A frozen frame: what the screen shows is the frame, scaled, every pixel.
    game.paused = 1;
    ASSERT_TRUE(runFrame());
    const std::vector<std::uint8_t> frame = drawnFrame();
    const std::vector<std::uint8_t> shown = screenPixels(SDL_Rect{0, 0, 800, 600});
    EXPECT_LE(worstScalingError(frame, shown, 800, area), 2);

    // Both paddles are on the screen: take them out of the frame and the two
    // halves change where they stood.
    game.playerPaddleY = -1000.0f;
    game.cpuPaddleY = -1000.0f;
    ASSERT_TRUE(runFrame());
    const std::vector<std::uint8_t> noPaddles = screenPixels(SDL_Rect{0, 0, 800, 600});
    EXPECT_GT(differingPixels(shown, noPaddles, 800, SDL_Rect{0, 0, 200, 600}), 1500) << "player's paddle";
    EXPECT_GT(differingPixels(shown, noPaddles, 800, SDL_Rect{600, 0, 200, 600}), 1500) << "computer's paddle";

    // So is the score text at the top.
    game.playerScore = 2;
    game.cpuScore = 1;
    ASSERT_TRUE(runFrame());
    const std::vector<std::uint8_t> scored = screenPixels(SDL_Rect{0, 0, 800, 600});
    EXPECT_GT(differingPixels(noPaddles, scored, 800, SDL_Rect{300, 0, 200, 40}), 20) << "score text";

    // The pointer at the window's top and bottom rows reaches the frame's.
    EXPECT_TRUE(paddleFollowsPointerTo(area.x + 400, area.y, 0)) << game.playerPaddleY;
    EXPECT_TRUE(paddleFollowsPointerTo(area.x + 400, area.y + area.h - 1, FRAME_H - 1)) << game.playerPaddleY;
    EXPECT_TRUE(paddleFollowsPointerTo(area.x + 400, area.y + 300, 384)) << game.playerPaddleY;
}

// Start-up's progress frames come unpaced and by the thousand; not every one
// reaches the window, but the next one shown, scaled, holds the display up to
// its column.
TEST_F(SmallScreenTest, ProgressFramesReachTheScreenWithAllDrawnSinceTheLastShown)
{
    // As start-up has it: no program, a cleared frame.
    BindFrameFramebuffer();
    glUseProgram(0);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int x = 0; x < 300; ++x) showProgress("rendering background heightmap", static_cast<float>(x));
    // A screen refresh later, the next progress frame is shown.
    SDL_Delay(20);
    showProgress("rendering background heightmap", 300.0f);

    const std::vector<std::uint8_t> frame = drawnFrame();
    auto whiteAround = [&](int x) {
        for (int row = game.centerY - 1; row <= game.centerY + 1; ++row)
            if (frame[(static_cast<std::size_t>(row) * FRAME_W + x) * 3] == 255) return true;
        return false;
    };
    ASSERT_TRUE(whiteAround(299)) << "no progress line in the frame";
    ASSERT_FALSE(whiteAround(400));
    const SDL_Rect area = windowOnScreen(gameXWindow());
    const std::vector<std::uint8_t> shown = screenPixels(SDL_Rect{0, 0, 800, 600});
    EXPECT_LE(worstScalingError(frame, shown, 800, area), 2);
}

TEST_F(SmallScreenTest, PresentingScaledLeavesTheFrameStateAsItWas)
{
    ASSERT_NE(FrameFramebuffer(), 0u);
    // A known picture in the frame, then the state a frame may leave behind,
    // with the scissor that would clip a careless present.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glUseProgram(glassProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, backgroundNormalTexture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sceneTarget.sceneTexture);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);

    auto snapshot = [] {
        std::vector<std::pair<std::string, std::vector<double>>> state;
        auto integers = [&state](const char* name, GLenum what, int count) {
            std::vector<GLint> values(16);
            glGetIntegerv(what, values.data());
            state.emplace_back(name, std::vector<double>(values.begin(), values.begin() + count));
        };
        auto floats = [&state](const char* name, GLenum what, int count) {
            std::vector<GLfloat> values(16);
            glGetFloatv(what, values.data());
            state.emplace_back(name, std::vector<double>(values.begin(), values.begin() + count));
        };
        auto enabled = [&state](const char* name, GLenum what) {
            state.emplace_back(name, std::vector<double>{static_cast<double>(glIsEnabled(what))});
        };
        integers("framebuffer", GL_FRAMEBUFFER_BINDING_EXT, 1);
        integers("program", GL_CURRENT_PROGRAM, 1);
        integers("active unit", GL_ACTIVE_TEXTURE, 1);
        integers("unit 1 texture", GL_TEXTURE_BINDING_2D, 1);
        enabled("unit 1 texturing", GL_TEXTURE_2D);
        glActiveTexture(GL_TEXTURE0);
        integers("unit 0 texture", GL_TEXTURE_BINDING_2D, 1);
        enabled("unit 0 texturing", GL_TEXTURE_2D);
        GLint mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        state.emplace_back("unit 0 texture env", std::vector<double>{static_cast<double>(mode)});
        glActiveTexture(GL_TEXTURE1);
        enabled("blend", GL_BLEND);
        integers("blend source", GL_BLEND_SRC, 1);
        integers("blend destination", GL_BLEND_DST, 1);
        enabled("alpha test", GL_ALPHA_TEST);
        integers("alpha function", GL_ALPHA_TEST_FUNC, 1);
        floats("alpha reference", GL_ALPHA_TEST_REF, 1);
        enabled("depth test", GL_DEPTH_TEST);
        enabled("scissor test", GL_SCISSOR_TEST);
        integers("scissor box", GL_SCISSOR_BOX, 4);
        integers("viewport", GL_VIEWPORT, 4);
        integers("matrix mode", GL_MATRIX_MODE, 1);
        floats("model-view", GL_MODELVIEW_MATRIX, 16);
        floats("projection", GL_PROJECTION_MATRIX, 16);
        floats("colour", GL_CURRENT_COLOR, 4);
        floats("clear colour", GL_COLOR_CLEAR_VALUE, 4);
        return state;
    };
    const auto before = snapshot();
    expectNoGLError("snapshot");
    Flip(1);
    expectNoGLError("flip");
    const auto after = snapshot();
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i].second, after[i].second) << before[i].first;
    EXPECT_EQ(before[2].second[0], GL_TEXTURE1);
    expectNoGLError("scaled present");

    // The whole picture reached the screen, scissor or not.
    const std::vector<std::uint8_t> shown = screenPixels(SDL_Rect{0, 0, 800, 600});
    for (const SDL_Point p : {SDL_Point{0, 0}, SDL_Point{799, 599}, SDL_Point{400, 300}}) {
        const std::uint8_t* rgb = &shown[(static_cast<std::size_t>(p.y) * 800 + p.x) * 3];
        EXPECT_NEAR(rgb[0], 51, 1) << p.x << "," << p.y;
        EXPECT_NEAR(rgb[1], 102, 1) << p.x << "," << p.y;
        EXPECT_NEAR(rgb[2], 153, 1) << p.x << "," << p.y;
    }
}

TEST_F(FullScreenTest, FullScreenLetterboxesTheFrameAndTheSecondPressRestoresTheWindow)
{
    const SDL_Rect windowed = windowOnScreen(gameXWindow());
    ASSERT_TRUE(sameRect(windowed, SDL_Rect{128, 128, FRAME_W, FRAME_H})) << describe(windowed);
    ASSERT_EQ(FrameFramebuffer(), 0u) << "a window that holds the frame draws it straight";
    const SDL_Rect whole{0, 0, 1280, 1024};
    // 1280 x 1024 holds the frame at 1.25 times: 1280 x 960, 32 rows of black above and below.
    const SDL_Rect box{0, 32, 1280, 960};

    struct Keys {
        const char* on;
        const char* off;
    };
    for (const Keys keys : {Keys{"F11", "F11"}, Keys{"alt+Return", "alt+Return"}}) {
        SCOPED_TRACE(std::string(keys.on) + " then " + keys.off);
        typeKeys(keys.on);
        ASSERT_TRUE(runFramesUntil([&] { return sameRect(windowOnScreen(gameXWindow()), whole); }))
            << describe(windowOnScreen(gameXWindow()));
        EXPECT_TRUE(FullScreen());
        EXPECT_NE(FrameFramebuffer(), 0u);

        // The paddle follows the pointer in frame pixels.
        EXPECT_TRUE(paddleFollowsPointerTo(640, 32 + 600, 480)) << game.playerPaddleY;
        EXPECT_TRUE(paddleFollowsPointerTo(640, 32, 0)) << game.playerPaddleY;
        EXPECT_TRUE(paddleFollowsPointerTo(640, 32 + 959, FRAME_H - 1)) << game.playerPaddleY;

        game.paused = 1;
        ASSERT_TRUE(runFrame());
        const std::vector<std::uint8_t> frame = drawnFrame();
        const std::vector<std::uint8_t> shown = screenPixels(whole);
        const std::vector<std::uint8_t> black(shown.size(), 0);
        EXPECT_EQ(differingPixels(shown, black, 1280, SDL_Rect{0, 0, 1280, 32}), 0) << "top bar";
        EXPECT_EQ(differingPixels(shown, black, 1280, SDL_Rect{0, 992, 1280, 32}), 0) << "bottom bar";
        EXPECT_LE(worstScalingError(frame, shown, 1280, box), 2);

        typeKeys(keys.off);
        ASSERT_TRUE(runFramesUntil([&] { return sameRect(windowOnScreen(gameXWindow()), windowed); }))
            << describe(windowOnScreen(gameXWindow()));
        EXPECT_FALSE(FullScreen());
        EXPECT_EQ(FrameFramebuffer(), 0u);
        // The same frozen frame, drawn straight into the window again (the
        // window's framebuffer may round a blend a level apart from the
        // off-screen one).
        ASSERT_TRUE(runFrame());
        const std::vector<std::uint8_t> restored = screenPixels(windowed);
        EXPECT_LE(worstScalingError(frame, restored, FRAME_W, SDL_Rect{0, 0, FRAME_W, FRAME_H}), 1);
    }
}
