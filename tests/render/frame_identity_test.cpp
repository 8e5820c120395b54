// The composition leaves out work that no pixel shows. The proof that it shows
// nothing less: every state of the table drawn the old way and the new way,
// with the game's real textures, must give the same window to the byte.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "core/random.h"
#include "game/game_state.h"
#include "game/level_flow.h"
#include "platform/clock.h"
#include "platform/gl.h"
#include "platform/input.h"
#include "render/composition.h"
#include "render/level_target.h"
#include "render/scene_target.h"
#include "render/score_text.h"
#include "support/game_setup.h"
#include "support/gl_test.h"
#include "support/input_events.h"
#include "support/reference_frame.h"

namespace {

struct FrameCase {
    const char* name;
    int serveCountdown;
    float zoom;
    float targetSize;
    int level;
    int bonusState;  // 1 appearing (with bonusFade), 2 collectable
    float bonusFade;
    bool leftButton;
    float ballX, ballY;
    std::uint32_t clock;
};

void PrintTo(const FrameCase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;

// Whatever the window and the target held before must not matter: both start
// every frame full of a colour the game never draws.
void fillWithJunk(GLuint framebuffer)
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    glClearColor(0.3f, 0.7f, 0.1f, 0.6f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

std::vector<std::uint8_t> readWindow()
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(WIDTH) * HEIGHT * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

class FrameIdentity : public ::testing::TestWithParam<FrameCase> {
   protected:
    void SetUp() override
    {
        startTestGame(4242);
        const FrameCase& c = GetParam();
        game.serveCountdown = c.serveCountdown;
        game.backgroundZoom = c.zoom;
        game.targetSize = c.targetSize;
        game.level = c.level;
        game.ballX = c.ballX;
        game.ballY = c.ballY;
        game.playerPaddleY = 300.0f;
        game.cpuPaddleY = 500.0f;
        game.bonusState = static_cast<std::uint8_t>(c.bonusState);
        game.bonusFade = c.bonusFade;
        if (c.leftButton) pushMouseButton(SDL_BUTTON_LEFT, true);
        start = game;
    }

    void TearDown() override
    {
        ReleaseClock();
        expectNoGLError("end of test");
    }

    // One frame as the main loop draws it, from the same state, clock and
    // random numbers each time.
    template <class Frame>
    std::vector<std::uint8_t> drawFrom(Frame frame)
    {
        game = start;
        SeedRandom(99);
        DriveClock(GetParam().clock);
        fillWithJunk(0);
        fillWithJunk(sceneTarget.sceneFramebuffer);
        frame();
        drawScoreText();
        expectNoGLError("frame");
        return readWindow();
    }

    GameState start;
};

TEST_P(FrameIdentity, WindowIsTheSameToTheByte)
{
    // A second pair of tints, as at the next level: what the composition keeps
    // from frame to frame must follow.
    const Rgb tints[2][2] = {{{0.3f, 0.1f, 0.6f}, {0.7f, 0.3f, 0.2f}}, {{0.1f, 0.55f, 0.35f}, {0.25f, 0.2f, 0.9f}}};
    for (const auto& [tintA, tintB] : tints) {
        start.tintA = tintA;
        start.tintB = tintB;
        const std::vector<std::uint8_t> reference = drawFrom(drawReferenceFrame);
        const GameState afterReference = game;
        // Twice: the second frame starts from the GL state the first one left.
        for (int round = 0; round < 2; ++round) {
            const std::vector<std::uint8_t> frame = drawFrom(drawGameFrame);
            // What the drawing writes back into the state.
            EXPECT_EQ(game.targetSize, afterReference.targetSize);
            EXPECT_EQ(game.bonusState, afterReference.bonusState);
            EXPECT_EQ(game.bonusFade, afterReference.bonusFade);
            EXPECT_EQ(game.ballGravity, afterReference.ballGravity);

            int differing = 0, firstX = -1, firstY = -1;
            for (std::size_t i = 0; i < frame.size(); i += 4)
                if (std::memcmp(&frame[i], &reference[i], 4) != 0 && differing++ == 0) {
                    firstX = static_cast<int>(i / 4 % WIDTH);
                    firstY = HEIGHT - 1 - static_cast<int>(i / 4 / WIDTH);
                }
            ASSERT_EQ(differing, 0) << "tint A red " << tintA.r << ", round " << round << ", first at window pixel ("
                                    << firstX << ", " << firstY << ")";
        }
    }
}

// Ball in play at (700, 250), target at the centre unless the level moves it.
// The clock puts the moving patterns part-way through their swing.
INSTANTIATE_TEST_SUITE_P(
    Render, FrameIdentity,
    ::testing::Values(FrameCase{"Serve", 128, 0.5f, 16.0f, 0, 0, 0.0f, false, 512.0f, 384.0f, 1000},
                      FrameCase{"ServeHalfway", 70, 0.5f, 16.0f, 0, 0, 0.0f, false, 512.0f, 384.0f, 1000},
                      FrameCase{"BallInPlay", 16, 0.5f, 16.0f, 0, 0, 0.0f, false, 700.0f, 250.0f, 1000},
                      FrameCase{"Zoom042", 16, 0.42f, 16.0f, 0, 0, 0.0f, false, 700.0f, 250.0f, 1000},
                      FrameCase{"Zoom007", 16, 0.07f, 16.0f, 0, 0, 0.0f, false, 700.0f, 250.0f, 1000},
                      FrameCase{"Zoom0", 16, 0.0f, 16.0f, 0, 0, 0.0f, false, 700.0f, 250.0f, 1000},
                      // Lookups at the edges part-way onto the transparent first row and column.
                      FrameCase{"ZoomNearlyHalf", 16, 0.4998f, 16.0f, 0, 0, 0.0f, false, 700.0f, 250.0f, 1000},
                      FrameCase{"ZoomEasing", 16, 0.4987f, 16.0f, 0, 0, 0.0f, false, 700.0f, 250.0f, 1000},
                      FrameCase{"Target256", 16, 0.5f, 256.0f, 0, 0, 0.0f, false, 700.0f, 250.0f, 1000},
                      FrameCase{"Target768", 16, 0.5f, 768.0f, 0, 0, 0.0f, false, 700.0f, 250.0f, 1000},
                      FrameCase{"Target3937Moving", 16, 0.42f, 393.7f, 3, 0, 0.0f, false, 700.0f, 250.0f, 1234},
                      FrameCase{"TargetAtTheEdge", 16, 0.5f, 200.3f, 2, 0, 0.0f, false, 700.0f, 250.0f, 900},
                      FrameCase{"Pattern4", 16, 0.5f, 256.0f, 4, 0, 0.0f, false, 700.0f, 250.0f, 1000},
                      FrameCase{"Pattern6", 16, 0.42f, 768.0f, 6, 0, 0.0f, false, 700.0f, 250.0f, 1000},
                      FrameCase{"Pattern6Small", 16, 0.42f, 100.1f, 6, 0, 0.0f, false, 700.0f, 250.0f, 2000},
                      FrameCase{"BonusAppearing", 16, 0.5f, 256.0f, 0, 1, 0.5f, false, 700.0f, 250.0f, 1000},
                      FrameCase{"BonusLastLightning", 16, 0.5f, 256.0f, 0, 1, 0.09f, false, 700.0f, 250.0f, 1000},
                      FrameCase{"BonusCollectable", 16, 0.5f, 256.0f, 0, 2, 0.09f, false, 700.0f, 250.0f, 1000},
                      FrameCase{"LeftButtonHeld", 16, 0.5f, 16.0f, 0, 0, 0.0f, true, 700.0f, 250.0f, 1000}),
    [](const ::testing::TestParamInfo<FrameCase>& param) { return std::string(param.param.name); });

}  // namespace
