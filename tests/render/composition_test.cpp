#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "core/image_buffer.h"
#include "game/game_state.h"
#include "platform/input.h"
#include "render/composition.h"
#include "render/glass_shader.h"
#include "render/scene_target.h"
#include "support/gl_test.h"
#include "support/input_events.h"
#include "support/scene_fill.h"

namespace {

// The normal-map texel the background map uses for a unit normal: x and y as
// 2c - 1, 32 z in blue, opaque.
std::uint32_t normalTexel(double nx, double ny, double nz, std::uint32_t alpha = 255)
{
    const auto r = static_cast<std::uint32_t>((nx + 1.0) * 127.5);
    const auto g = static_cast<std::uint32_t>((ny + 1.0) * 127.5);
    const auto b = static_cast<std::uint32_t>(32.0 * nz);
    return alpha << 24 | r << 16 | g << 8 | b;
}

// Rolling hills of glass with a clear band down the middle, where the plain
// copy shows through.
ImageBuffer hillsNormalMap()
{
    ImageBuffer image = CreateImageBuffer(1024, 768, IMAGE_FORMAT_RGBA8, 4);
    const double twoPi = 6.283185307179586;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            const double sx = twoPi * x / 256.0, sy = twoPi * y / 192.0;
            const double dx = -0.8 * std::cos(sx) * std::cos(sy);
            const double dy = 0.8 * std::sin(sx) * std::sin(sy);
            const double length = std::sqrt(dx * dx + dy * dy + 1.0);
            const std::uint32_t alpha = (x >= 448 && x < 576) ? 0 : 255;
            WritePixel(image, x, y, normalTexel(dx / length, dy / length, 1.0 / length, alpha));
        }
    return image;
}

class Composition : public GLTest {
   protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // What start-up leaves behind: texturing on unit 0, the textures, the
        // program and the target.
        glEnable(GL_TEXTURE_2D);
        backgroundNormalTexture = uploadTexture(CreateImageBuffer(1024, 768, IMAGE_FORMAT_RGBA8, 4));
        buildGlassProgram();
        sceneTarget = createSceneTarget();
        game.playerPaddleY = 300.0f;
        game.cpuPaddleY = 450.0f;
        game.ballX = 700.0f;
        game.ballY = 250.0f;
        game.serveCountdown = 16;
        PumpInputEvents();  // the window's own first events, before any of ours
    }

    void TearDown() override
    {
        glUseProgram(0);
        glActiveTexture(GL_TEXTURE0);
        destroySceneTarget(sceneTarget);
        glDeleteTextures(1, &backgroundNormalTexture);
        GLTest::TearDown();
    }

    void useNormalMap(const ImageBuffer& image)
    {
        glActiveTexture(GL_TEXTURE0);
        glDeleteTextures(1, &backgroundNormalTexture);
        backgroundNormalTexture = uploadTexture(image);
    }

    // The scene texture's contents given per window pixel (y down).
    template <class Colour>
    void fillScene(Colour colourAt)
    {
        glActiveTexture(GL_TEXTURE0);
        fillSceneTexture(colourAt);
    }

    std::array<std::uint8_t, 4> scenePixel(int x, int y)
    {
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, sceneTarget.sceneFramebuffer);
        const auto pixel = readPixel(x, y);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(bound));
        return pixel;
    }

    void drawScene()
    {
        beginScenePass();
        finishScenePass();
    }
};

void expectNear(std::array<std::uint8_t, 4> pixel, int r, int g, int b, int tolerance, const char* where)
{
    EXPECT_NEAR(pixel[0], r, tolerance) << where;
    EXPECT_NEAR(pixel[1], g, tolerance) << where;
    EXPECT_NEAR(pixel[2], b, tolerance) << where;
}

}  // namespace

// The backdrop over the cleared target with the scene's blending: the gradient
// squared, and each bar b over it as b * (b + g), twice at a crossing.
TEST_F(Composition, BeginScenePassClearsTheWindowAndDrawsTheBackdropIntoTheTarget)
{
    glBlendFunc(GL_ONE, GL_ZERO);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glRectf(0.0f, 0.0f, 1024.0f, 768.0f);

    beginScenePass();
    EXPECT_EQ(static_cast<GLuint>(glInteger(GL_FRAMEBUFFER_BINDING_EXT)), sceneTarget.sceneFramebuffer);
    EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(glInteger(GL_BLEND_SRC), GL_SRC_COLOR);
    EXPECT_EQ(glInteger(GL_BLEND_DST), GL_SRC_COLOR);

    expectNear(scenePixel(0, 0), 0, 64, 10, 2, "gradient");
    expectNear(scenePixel(64, 0), 0, 32, 4, 2, "bar");
    expectNear(scenePixel(64, 64), 0, 24, 3, 2, "crossing");

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    expectNear(readPixel(500, 500), 0, 0, 0, 0, "window");
}

struct BallCase {
    int serveCountdown;
    int red;  // at the ball's centre; the backdrop and the glows add none
};

class BallAlpha : public Composition, public ::testing::WithParamInterface<BallCase> {};

TEST_P(BallAlpha, FadesInDuringTheServe)
{
    game.serveCountdown = GetParam().serveCountdown;
    drawScene();
    EXPECT_EQ(glInteger(GL_FRAMEBUFFER_BINDING_EXT), 0);
    EXPECT_NEAR(scenePixel(700, 250)[0], GetParam().red, 1);
    // Half-size serveCountdown: its right edge is at 700 + serveCountdown.
    EXPECT_NEAR(scenePixel(699 + GetParam().serveCountdown, 250)[0], GetParam().red, 1);
    EXPECT_EQ(scenePixel(700 + GetParam().serveCountdown, 250)[0], 0);
}

// (111/128)^2 of 255 is 191.8.
INSTANTIATE_TEST_SUITE_P(Render, BallAlpha, ::testing::Values(BallCase{16, 255}, BallCase{17, 192}, BallCase{128, 0}),
                         [](const auto& ball) { return "Countdown" + std::to_string(ball.param.serveCountdown); });

TEST_F(Composition, PaddlesFaceThePlayfieldAndThePowerMarkerFollowsTheLeftButton)
{
    drawScene();
    expectNear(scenePixel(123, 300), 255, 255, 255, 8, "player's white side");
    expectNear(scenePixel(900, 450), 255, 255, 255, 8, "computer's white side");
    EXPECT_EQ(scenePixel(124, 300)[0], 0);

    pushMouseButton(SDL_BUTTON_LEFT, true);
    drawScene();
    EXPECT_NEAR(scenePixel(124, 300)[0], 149, 2);  // 0.6 fading to 0 over 20 pixels
    EXPECT_NEAR(scenePixel(143, 300)[0], 4, 2);
    EXPECT_EQ(scenePixel(124, 365)[0], 0);
    EXPECT_EQ(scenePixel(144, 300)[0], 0);

    pushMouseButton(SDL_BUTTON_LEFT, false);
    drawScene();
    EXPECT_EQ(scenePixel(124, 300)[0], 0);
}

TEST_F(Composition, GlassPassesShowTheSceneUprightAndEndInTheGlassProgram)
{
    drawScene();
    drawGlassPasses(placeLevelTarget());
    // The normal map is clear everywhere: the window shows the plain copy.
    expectNear(readPixel(123, 300), 255, 255, 255, 8, "player's paddle");
    expectNear(readPixel(900, 450), 255, 255, 255, 8, "computer's paddle");
    expectNear(readPixel(700, 250), 255, 255, 255, 0, "ball");
    EXPECT_EQ(readPixel(123, 467)[0], 0);

    EXPECT_EQ(static_cast<GLuint>(glInteger(GL_CURRENT_PROGRAM)), glassProgram);
    EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_EQ(static_cast<GLuint>(glInteger(GL_TEXTURE_BINDING_2D)), sceneTarget.sceneTexture);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(static_cast<GLuint>(glInteger(GL_TEXTURE_BINDING_2D)), backgroundNormalTexture);
    glActiveTexture(GL_TEXTURE1);

    endGlassComposition();
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), 0);
    std::array<float, 4> colour{};
    glGetFloatv(GL_CURRENT_COLOR, colour.data());
    EXPECT_EQ(colour, (std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f}));
}

struct ZoomCase {
    float zoom;
    int x, y;
    bool glass;
};

class GlassZoom : public Composition, public ::testing::WithParamInterface<ZoomCase> {};

// The normal map holds glass only in its top-left corner (x < 384, y < 288,
// that is s and t below 0.375). The zoom decides where that corner lands.
TEST_P(GlassZoom, MapsTheNormalMapsCentreRegionOverTheWindow)
{
    ImageBuffer map = CreateImageBuffer(1024, 768, IMAGE_FORMAT_RGBA8, 4);
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 384; ++x) WritePixel(map, x, y, normalTexel(0.0, 0.0, 1.0));
    useNormalMap(map);
    fillScene([](int, int) { return std::array<std::uint8_t, 4>{100, 100, 100, 255}; });
    game.backgroundZoom = GetParam().zoom;

    drawGlassPasses(placeLevelTarget());
    const auto pixel = readPixel(GetParam().x, GetParam().y);
    if (GetParam().glass)
        EXPECT_GT(pixel[0], 104) << "the glass lights the scene";
    else
        expectNear(pixel, 100, 100, 100, 0, "plain copy");
}

INSTANTIATE_TEST_SUITE_P(Render, GlassZoom,
                         ::testing::Values(ZoomCase{0.5f, 200, 150, true}, ZoomCase{0.5f, 500, 150, false},
                                           ZoomCase{0.5f, 200, 400, false}, ZoomCase{0.25f, 200, 150, true},
                                           ZoomCase{0.25f, 300, 150, false}, ZoomCase{0.25f, 200, 250, false},
                                           ZoomCase{0.0f, 200, 150, false}),
                         [](const auto& zoom) {
                             return "Zoom" + std::to_string(static_cast<int>(zoom.param.zoom * 100.0f)) + "At" +
                                    std::to_string(zoom.param.x) + "x" + std::to_string(zoom.param.y);
                         });

// A whole frame of the composition against stored pictures, so a change that
// alters the look is noticed: its 8 x 8 block averages, and the frame itself
// as Mesa's llvmpipe drew it on Linux, which the other systems' rasterisers
// are measured against pixel for pixel. After an intended change of the look,
// write new pictures with VARNOCLE_UPDATE_REFERENCE=1 on Linux and look at
// them before committing them.
TEST_F(Composition, WholeFrameMatchesTheReferencePicture)
{
    constexpr int WIDTH = 128, HEIGHT = 96, SCALE = 8;
    const std::filesystem::path data = std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
    const std::filesystem::path reference = data / "render_frame_reference.ppm";
    const std::filesystem::path wholeReference = data / "render_frame_whole.ppm.gz";

    useNormalMap(hillsNormalMap());
    game.backgroundZoom = 0.42f;
    game.tintA = {0.3f, 0.1f, 0.6f};
    beginScenePass();
    finishScenePass();
    drawGlassPasses(placeLevelTarget());
    endGlassComposition();
    expectNoGLError("frame");

    std::vector<std::uint8_t> frame(1024 * 768 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1024, 768, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
    // Block averages, top row first.
    std::vector<std::uint8_t> picture(WIDTH * HEIGHT * 3);
    for (int by = 0; by < HEIGHT; ++by)
        for (int bx = 0; bx < WIDTH; ++bx)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int y = 0; y < SCALE; ++y)
                    for (int x = 0; x < SCALE; ++x)
                        sum += frame[((767 - (by * SCALE + y)) * 1024 + bx * SCALE + x) * 3 + c];
                picture[(by * WIDTH + bx) * 3 + c] =
                    static_cast<std::uint8_t>((sum + SCALE * SCALE / 2) / (SCALE * SCALE));
            }

    // The whole frame too, top row first, as the reference rasteriser drew it.
    std::vector<std::uint8_t> whole(frame.size());
    for (int y = 0; y < 768; ++y)
        std::memcpy(&whole[static_cast<std::size_t>(y) * 1024 * 3],
                    &frame[static_cast<std::size_t>(767 - y) * 1024 * 3], 1024 * 3);
    const std::string header = "P6\n1024 768\n255\n";

    const char* update = std::getenv("VARNOCLE_UPDATE_REFERENCE");
    if (update != nullptr && std::string(update) == "1") {
        std::filesystem::create_directories(reference.parent_path());
        std::ofstream out(reference, std::ios::binary);
        out << "P6\n" << WIDTH << " " << HEIGHT << "\n255\n";
        out.write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
        gzFile packed = gzopen(wholeReference.string().c_str(), "wb9");
        ASSERT_NE(packed, nullptr);
        gzwrite(packed, header.data(), static_cast<unsigned>(header.size()));
        gzwrite(packed, whole.data(), static_cast<unsigned>(whole.size()));
        gzclose(packed);
        GTEST_SKIP() << "wrote " << reference << " and " << wholeReference;
    }

    std::ifstream in(reference, std::ios::binary);
    ASSERT_TRUE(in) << "no reference picture at " << reference << " (VARNOCLE_UPDATE_REFERENCE=1 writes one)";
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(width, WIDTH);
    ASSERT_EQ(height, HEIGHT);
    std::vector<std::uint8_t> expected(picture.size());
    in.read(reinterpret_cast<char*>(expected.data()), static_cast<std::streamsize>(expected.size()));
    ASSERT_TRUE(in);

    // Small differences come from other rasterisers; a changed look moves
    // whole blocks by far more.
    int worst = 0, worstAt = 0, differing = 0;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const int difference = std::abs(picture[i] - expected[i]);
        if (difference > worst) worst = difference, worstAt = static_cast<int>(i);
        if (difference != 0) ++differing;
    }
    std::printf("reference picture: largest block difference %d, %d of %zu block channels differ\n", worst, differing,
                picture.size());
    EXPECT_LE(worst, referencePictureTolerance())
        << "block (" << worstAt / 3 % WIDTH << ", " << worstAt / 3 / WIDTH << ") channel " << worstAt % 3;

    // Pixel for pixel: how far any channel moved, and how many pixels moved
    // at all, or by more than a step or two.
    std::vector<std::uint8_t> expectedWhole(header.size() + whole.size());
    gzFile packed = gzopen(wholeReference.string().c_str(), "rb");
    ASSERT_NE(packed, nullptr) << "no reference frame at " << wholeReference;
    const int got = gzread(packed, expectedWhole.data(), static_cast<unsigned>(expectedWhole.size()));
    gzclose(packed);
    ASSERT_EQ(got, static_cast<int>(expectedWhole.size()));
    ASSERT_EQ(std::string(expectedWhole.begin(), expectedWhole.begin() + static_cast<std::ptrdiff_t>(header.size())),
              header);
    int worstPixel = 0;
    int pixelsDiffering = 0, pixelsBeyond = 0;
    for (std::size_t pixel = 0; pixel < whole.size() / 3; ++pixel) {
        int difference = 0;
        for (std::size_t c = 0; c < 3; ++c)
            difference =
                std::max(difference, std::abs(whole[pixel * 3 + c] - expectedWhole[header.size() + pixel * 3 + c]));
        worstPixel = std::max(worstPixel, difference);
        if (difference != 0) ++pixelsDiffering;
        if (difference > 2) ++pixelsBeyond;
    }
    std::printf("reference frame: largest channel difference %d; of %zu pixels, %d differ, %d by more than 2\n",
                worstPixel, whole.size() / 3, pixelsDiffering, pixelsBeyond);
    EXPECT_LE(pixelsBeyond, referenceFramePixelsAstray());
}
