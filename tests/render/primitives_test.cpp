#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "game/game_state.h"
#include "core/random.h"
#include "render/primitives.h"
#include "support/gl_test.h"

namespace {

using Primitives = GLTest;

std::array<float, 4> currentColour()
{
    std::array<float, 4> colour{};
    glGetFloatv(GL_CURRENT_COLOR, colour.data());
    return colour;
}

void expectColour(std::array<float, 4> actual, std::array<float, 4> expected)
{
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << "channel " << i;
}

void expectRgbNear(int x, int y, int r, int g, int b, int tolerance = 2)
{
    const auto pixel = readPixel(x, y);
    EXPECT_NEAR(pixel[0], r, tolerance) << "red at " << x << "," << y;
    EXPECT_NEAR(pixel[1], g, tolerance) << "green at " << x << "," << y;
    EXPECT_NEAR(pixel[2], b, tolerance) << "blue at " << x << "," << y;
}

bool lit(int x, int y)
{
    const auto pixel = readPixel(x, y);
    return pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0;
}

// One vertex as GL's feedback mode reports it: window coordinates (y up) and colour.
struct FedVertex {
    float x, y, r, g, b, a;
};

// The line segments a draw emits, caught with feedback mode instead of pixels,
// so positions and colours come out exactly rather than rasterised.
std::vector<std::array<FedVertex, 2>> feedbackLines(void (*draw)())
{
    std::vector<float> buffer(4096);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const int count = glRenderMode(GL_RENDER);
    EXPECT_GE(count, 0) << "feedback buffer overflow";
    std::vector<std::array<FedVertex, 2>> lines;
    auto vertexAt = [&](int i) {
        return FedVertex{buffer[i], buffer[i + 1], buffer[i + 3], buffer[i + 4], buffer[i + 5], buffer[i + 6]};
    };
    for (int i = 0; i < count;) {
        const auto token = static_cast<GLenum>(buffer[i]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            lines.push_back({vertexAt(i + 1), vertexAt(i + 8)});
            i += 15;
        } else {
            ADD_FAILURE() << "unexpected feedback token " << buffer[i];
            break;
        }
    }
    return lines;
}

}  // namespace

struct PaddleCase {
    float centreX;
    int halfWidth;
    int whiteX;  // last column on the white side
    int blueX;   // last column on the transparent side
    int outsideLeft, outsideRight;
};

class PaddleQuad : public GLTest, public ::testing::WithParamInterface<PaddleCase> {};

// Drawn with blending that keeps the source colour, so the transparent side
// shows its light blue instead of vanishing into the black window.
TEST_P(PaddleQuad, SpansItsWidthWithTheWhiteSideTowardsHalfWidth)
{
    const PaddleCase c = GetParam();
    glBlendFunc(GL_ONE, GL_ZERO);
    drawPaddleQuad(c.centreX, 384.0f, 64.0f, c.halfWidth);

    expectRgbNear(c.whiteX, 384, 255, 255, 255, 6);
    expectRgbNear(c.blueX, 384, 52, 153, 255, 6);
    EXPECT_FALSE(lit(c.outsideLeft, 384));
    EXPECT_FALSE(lit(c.outsideRight, 384));
    // Height: rows 320 to 447.
    EXPECT_TRUE(lit(c.whiteX, 320));
    EXPECT_TRUE(lit(c.whiteX, 447));
    EXPECT_FALSE(lit(c.whiteX, 319));
    EXPECT_FALSE(lit(c.whiteX, 448));
    expectColour(currentColour(), {1.0f, 1.0f, 1.0f, 1.0f});
}

INSTANTIATE_TEST_SUITE_P(Render, PaddleQuad,
                         ::testing::Values(PaddleCase{100.0f, 24, 123, 76, 75, 124},
                                           PaddleCase{924.0f, -24, 900, 947, 899, 948}),
                         [](const auto& paddle) { return paddle.param.halfWidth > 0 ? "Player" : "Computer"; });

// The glow is drawn additively over black as the game draws it, so each pixel
// shows the colour scaled by its alpha: 1 at the centre, falling linearly to
// 0 at the rim along the dominant axis.
TEST_F(Primitives, GlowAlphaIsASquarePyramid)
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    drawGlow(512.0f, 384.0f, 100.0f, 1.0f);

    struct Sample {
        int x, y;
        float alpha;
    };
    // Pixel centres lie half a pixel right of and below the integer position.
    for (const Sample s :
         {Sample{512, 384, 0.995f}, Sample{561, 384, 0.505f}, Sample{462, 384, 0.505f}, Sample{512, 433, 0.505f},
          Sample{561, 394, 0.505f}, Sample{552, 424, 0.595f}, Sample{611, 384, 0.005f}}) {
        expectRgbNear(s.x, s.y, 0, static_cast<int>(std::lround(127.5f * s.alpha)),
                      static_cast<int>(std::lround(255.0f * s.alpha)));
    }
    EXPECT_FALSE(lit(612, 384));
    EXPECT_FALSE(lit(411, 300));
    expectColour(currentColour(), {0.0f, 0.5f, 1.0f, 1.0f});
}

TEST_F(Primitives, GlowOfIntensityZeroAddsNothing)
{
    glBlendFunc(GL_ONE, GL_ZERO);
    drawGradientBackground({0.4f, 0.4f, 0.4f}, {0.4f, 0.4f, 0.4f});
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    drawGlow(512.0f, 384.0f, 100.0f, 0.0f);
    expectRgbNear(512, 384, 102, 102, 102, 1);
}

TEST_F(Primitives, GradientRunsFromTopToBottomAndSquaresItselfOverBlack)
{
    const Rgb top = {0.8f, 0.4f, 0.2f};
    const Rgb bottom = {0.2f, 0.6f, 1.0f};

    glBlendFunc(GL_ONE, GL_ZERO);
    drawGradientBackground(top, bottom);
    expectRgbNear(10, 0, 204, 102, 51);
    expectRgbNear(1000, 767, 51, 153, 255);
    expectRgbNear(512, 384, 128, 128, 153);
    expectColour(currentColour(), {0.2f, 0.6f, 1.0f, 1.0f});

    // The scene's blending: source * (source + destination), over black the square.
    glClear(GL_COLOR_BUFFER_BIT);
    glBlendFunc(GL_SRC_COLOR, GL_SRC_COLOR);
    drawGradientBackground(top, bottom);
    expectRgbNear(10, 0, 163, 41, 10);
    expectRgbNear(1000, 767, 10, 92, 255);
}

// Over black with the scene's blending a bar of colour b becomes b^2 and a
// crossing, covered twice, b * (b + b^2).
TEST_F(Primitives, FourteenBarsWithDoubledCrossings)
{
    glBlendFunc(GL_SRC_COLOR, GL_SRC_COLOR);
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    drawGridBars();

    auto barsAlong = [](bool horizontal, int length) {
        std::vector<std::pair<int, int>> runs;  // start, length
        for (int i = 0; i < length; ++i) {
            if (!(horizontal ? lit(i, 0) : lit(0, i))) continue;
            if (!runs.empty() && runs.back().first + runs.back().second == i)
                ++runs.back().second;
            else
                runs.push_back({i, 1});
        }
        return runs;
    };
    const auto vertical = barsAlong(true, 1024);
    const auto horizontal = barsAlong(false, 768);
    ASSERT_EQ(vertical.size(), 8u);
    ASSERT_EQ(horizontal.size(), 6u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(vertical[i], std::make_pair(32 + 128 * i, 64));
    for (int j = 0; j < 6; ++j) EXPECT_EQ(horizontal[j], std::make_pair(32 + 128 * j, 64));

    expectRgbNear(64, 0, 64, 64, 64);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 6; ++j) expectRgbNear(64 + 128 * i, 64 + 128 * j, 96, 96, 96);
    expectRgbNear(0, 0, 0, 0, 0, 0);
    expectColour(currentColour(), {0.5f, 0.5f, 0.5f, 1.0f});
}

TEST_F(Primitives, SpriteQuadPutsTheTexturesFirstRowAtTheTop)
{
    // A 2 x 2 texture: red, green on the first row; blue, white on the second.
    const std::uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const GLuint texture = makeNearestTexture(2, 2, texels);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE, GL_ZERO);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    drawSpriteQuad(512.0f, 384.0f, 64.0f);

    expectRgbNear(449, 321, 255, 0, 0, 0);
    expectRgbNear(574, 321, 0, 255, 0, 0);
    expectRgbNear(449, 446, 0, 0, 255, 0);
    expectRgbNear(574, 446, 255, 255, 255, 0);
    EXPECT_FALSE(lit(447, 384));
    EXPECT_FALSE(lit(576, 384));
    std::array<float, 4> texCoord{};
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, texCoord.data());
    EXPECT_EQ(texCoord[0], 1.0f);
    EXPECT_EQ(texCoord[1], 0.0f);

    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &texture);
}

TEST_F(Primitives, LightningBoltRunsFromStartToEndInFourSegments)
{
    SeedRandom(987654);
    std::vector<float> offsets;
    for (int i = 0; i < 3; ++i) offsets.push_back((RandomFloat() - 0.5f) * 40.0f);
    const std::int32_t stateAfterThree = RandomState();

    SeedRandom(987654);
    const auto lines = feedbackLines([] { drawLightningBolt(100.0f, 200.0f, 400.0f, 600.0f, 40); });
    EXPECT_EQ(RandomState(), stateAfterThree);
    ASSERT_EQ(lines.size(), 4u);

    // Feedback reports window coordinates with y up.
    auto px = [](const FedVertex& v) { return v.x; };
    auto py = [](const FedVertex& v) { return 768.0f - v.y; };
    EXPECT_NEAR(px(lines[0][0]), 100.0f, 1e-3f);
    EXPECT_NEAR(py(lines[0][0]), 200.0f, 1e-3f);
    EXPECT_NEAR(px(lines[3][1]), 400.0f, 1e-3f);
    EXPECT_NEAR(py(lines[3][1]), 600.0f, 1e-3f);

    // Consecutive segments join; the k-th corner lies k/3 of the way along the
    // bolt, displaced sideways by the running sum of the offsets.
    const float ux = 0.6f, uy = 0.8f, length = 500.0f;
    float sideways = 0.0f;
    for (int k = 1; k <= 3; ++k) {
        const FedVertex& corner = lines[k - 1][1];
        EXPECT_NEAR(px(corner), px(lines[k][0]), 1e-3f);
        EXPECT_NEAR(py(corner), py(lines[k][0]), 1e-3f);
        sideways += offsets[k - 1];
        const float along = (px(corner) - 100.0f) * ux + (py(corner) - 200.0f) * uy;
        const float across = -(px(corner) - 100.0f) * uy + (py(corner) - 200.0f) * ux;
        EXPECT_NEAR(along, length * static_cast<float>(k) / 3.0f, 1e-2f) << "corner " << k;
        EXPECT_NEAR(across, sideways, 1e-2f) << "corner " << k;
    }

    // Deep blue at the start to light blue at the end.
    const float expected[4][3] = {
        {0.01f, 0.05f, 0.2f}, {0.05f, 0.15f, 0.3f}, {0.05f, 0.15f, 0.3f}, {0.15f, 0.45f, 0.7f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(lines[k][0].r, expected[k][0], 1e-6f) << "segment " << k;
        EXPECT_NEAR(lines[k][0].g, expected[k][1], 1e-6f) << "segment " << k;
        EXPECT_NEAR(lines[k][0].b, expected[k][2], 1e-6f) << "segment " << k;
        EXPECT_EQ(lines[k][0].a, 1.0f);
    }
    EXPECT_NEAR(lines[3][1].b, 1.0f, 1e-6f);
    expectColour(currentColour(), {0.3f, 0.65f, 1.0f, 1.0f});
}

TEST_F(Primitives, LightningBoltWithoutJitterIsStraight)
{
    const auto lines = feedbackLines([] { drawLightningBolt(10.0f, 20.0f, 310.0f, 20.0f, 0); });
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& line : lines) {
        EXPECT_NEAR(768.0f - line[0].y, 20.0f, 1e-3f);
        EXPECT_NEAR(768.0f - line[1].y, 20.0f, 1e-3f);
    }
    EXPECT_NEAR(lines[1][1].x, 210.0f, 1e-3f);
    // The third corner already lies on the end point: the last segment is empty.
    EXPECT_NEAR(lines[3][0].x, 310.0f, 1e-3f);
    EXPECT_NEAR(lines[3][1].x, 310.0f, 1e-3f);
}

// Coinciding end points give the bolt no direction: nothing is drawn, but the
// generator still advances by three numbers.
TEST_F(Primitives, LightningBoltOfZeroLengthOnlyTakesItsRandomNumbers)
{
    SeedRandom(4242);
    for (int i = 0; i < 3; ++i) RandomFloat();
    const std::int32_t stateAfterThree = RandomState();

    SeedRandom(4242);
    const auto lines = feedbackLines([] { drawLightningBolt(300.0f, 300.0f, 300.0f, 300.0f, 50); });
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(RandomState(), stateAfterThree);
    expectColour(currentColour(), {0.3f, 0.65f, 1.0f, 1.0f});
}
