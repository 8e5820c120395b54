#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "render/glass_shader.h"
#include "render/scene_target.h"
#include "support/gl_test.h"
#include "support/scene_fill.h"

namespace {

int countLines(const char* text)
{
    int lines = 1;
    for (const char* p = text; *p != '\0'; ++p)
        if (*p == '\n') ++lines;
    return lines;
}

bool everyBreakIsCrLf(const char* text)
{
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n' && (p == text || p[-1] != '\r')) return false;
        if (*p == '\r' && p[1] != '\n') return false;
    }
    return true;
}

class GlassProgram : public GLTest {
   protected:
    void SetUp() override
    {
        GLTest::SetUp();
        glEnable(GL_TEXTURE_2D);
        buildGlassProgram();
        sceneTarget = createSceneTarget();
        glUseProgram(0);
    }

    void TearDown() override
    {
        glUseProgram(0);
        glActiveTexture(GL_TEXTURE0);
        destroySceneTarget(sceneTarget);
        if (glassTexture != 0) glDeleteTextures(1, &glassTexture);
        GLTest::TearDown();
    }

    // A single-texel glass. Floats let the normal be exactly flat: no byte
    // decodes to 2c - 1 = 0.
    void useGlassTexel(float r, float g, float b, float a)
    {
        const float texel[4] = {r, g, b, a};
        glGenTextures(1, &glassTexture);
        glBindTexture(GL_TEXTURE_2D, glassTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F_ARB, 1, 1, 0, GL_RGBA, GL_FLOAT, texel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // The glass over the whole window, set up the way its users set it up.
    void drawGlass(float r, float g, float b)
    {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(glassProgram);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, glassTexture);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, sceneTarget.sceneTexture);
        glColor4f(r, g, b, 1.0f);
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(0.0f, 0.0f);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(0.0f, 768.0f);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(1024.0f, 768.0f);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(1024.0f, 0.0f);
        glEnd();
        glUseProgram(0);
    }

    GLuint glassTexture = 0;
};

}  // namespace

TEST(GlassSource, TextsHaveTheirExactLengthsAndCrLfLines)
{
    EXPECT_EQ(std::strlen(glassVertexSource), 177u);
    EXPECT_EQ(std::strlen(glassFragmentSource), 751u);
    EXPECT_EQ(countLines(glassVertexSource), 8);
    EXPECT_EQ(countLines(glassFragmentSource), 20);
    EXPECT_TRUE(everyBreakIsCrLf(glassVertexSource));
    EXPECT_TRUE(everyBreakIsCrLf(glassFragmentSource));
    EXPECT_EQ(glassVertexSource[176], '}');
    EXPECT_EQ(glassFragmentSource[750], '}');
}

using GlassProgramBuild = GLTest;

TEST_F(GlassProgramBuild, LeavesTheProgramInUseWithSamplersOnUnitsZeroAndOne)
{
    buildGlassProgram();
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), glassProgram);
    ASSERT_NE(colorTextureLocation, -1);
    ASSERT_NE(bgLocation, -1);
    GLint unit = -1;
    glGetUniformiv(glassProgram, colorTextureLocation, &unit);
    EXPECT_EQ(unit, 0);
    glGetUniformiv(glassProgram, bgLocation, &unit);
    EXPECT_EQ(unit, 1);
    glUseProgram(0);
}

// Above the window centre the view ray through flat glass is vertical, so the
// scene is seen exactly where it lies; away from the centre it is displaced.
TEST_F(GlassProgram, FlatGlassAtTheCentreShowsTheSceneUnshifted)
{
    // Ramps that change by one step per pixel around the centre, so a shift of
    // a single pixel shows.
    auto ramp = [](int value) { return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); };
    fillSceneTexture([&](int x, int y) { return std::array<std::uint8_t, 4>{ramp(x - 384), ramp(y - 256), 77, 255}; });
    useGlassTexel(0.5f, 0.5f, 0.0f, 1.0f);
    drawGlass(0.0f, 0.0f, 0.0f);  // black: no lighting term, the scene alone

    const auto centre = readPixel(512, 384);
    EXPECT_NEAR(centre[0], 128, 1);
    EXPECT_NEAR(centre[1], 128, 1);
    EXPECT_NEAR(centre[2], 77, 1);

    const auto offCentre = readPixel(450, 330);  // the scene there holds (66, 74)
    EXPECT_GE(std::abs(offCentre[0] - 66) + std::abs(offCentre[1] - 74), 3);
}

TEST_F(GlassProgram, AlphaZeroGlassLeavesTheWindowAsItWas)
{
    fillSceneTexture([](int, int) { return std::array<std::uint8_t, 4>{0, 200, 0, 255}; });
    for (const float alpha : {0.0f, 1.0f}) {
        glBlendFunc(GL_ONE, GL_ZERO);
        glBegin(GL_QUADS);
        glColor4f(0.8f, 0.0f, 0.0f, 1.0f);
        glVertex2f(0.0f, 0.0f);
        glVertex2f(0.0f, 768.0f);
        glVertex2f(1024.0f, 768.0f);
        glVertex2f(1024.0f, 0.0f);
        glEnd();
        if (glassTexture != 0) glDeleteTextures(1, &glassTexture);
        useGlassTexel(0.5f, 0.5f, 0.0f, alpha);
        drawGlass(1.0f, 1.0f, 1.0f);

        const auto pixel = readPixel(700, 500);
        if (alpha == 0.0f) {
            EXPECT_EQ(pixel[0], 204);
            EXPECT_EQ(pixel[1], 0);
        } else {
            EXPECT_LT(pixel[0], 150) << "opaque glass covers the window";
            EXPECT_GT(pixel[1], 150);
        }
    }
}

// Under the light, over a black scene and with a black tint, only the
// highlight is left: a scalar added to every channel alike.
TEST_F(GlassProgram, HighlightIsWhite)
{
    fillSceneTexture([](int, int) { return std::array<std::uint8_t, 4>{0, 0, 0, 255}; });
    useGlassTexel(0.5f, 0.5f, 0.0f, 1.0f);
    drawGlass(0.0f, 0.0f, 0.0f);

    const auto pixel = readPixel(512, 84);
    EXPECT_GT(pixel[0], 100);
    EXPECT_EQ(pixel[0], pixel[1]);
    EXPECT_EQ(pixel[1], pixel[2]);
}

// A broken shader must not leave the game drawing nothing: it ends with the
// first error of the compiler or linker, on one line.
TEST(GlassProgramDeathTest, BrokenTextsEndTheGameWithTheirFirstError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string vertex = glassVertexSource;
    const std::string badFragment = "void main(void) { gl_FragColor = undeclared; }";
    EXPECT_EXIT(
        {
            openTestWindow();
            linkGlassProgram(vertex.c_str(), static_cast<GLint>(vertex.size()), badFragment.c_str(),
                             static_cast<GLint>(badFragment.size()));
        },
        ::testing::ExitedWithCode(1),
        "^varnocle: the glass fragment shader does not compile: [^\n]*undeclared[^\n]*\n$");

    const std::string noMain = "void helper(void) { gl_FragColor = vec4(1.0); }";
    EXPECT_EXIT(
        {
            openTestWindow();
            linkGlassProgram(vertex.c_str(), static_cast<GLint>(vertex.size()), noMain.c_str(),
                             static_cast<GLint>(noMain.size()));
        },
        ::testing::ExitedWithCode(1), "^varnocle: the glass program does not link: [^\n]*main[^\n]*\n$");
}

// Mesa skips compiling a text its shader cache has seen compile, and compiles
// it only when the link misses the cache. On a driver that refuses the text
// (GLSL 1.10 only) the linker then complains about an empty shader; the report
// must still be the compile error. One process fills a fresh cache on the full
// driver, a second builds the glass on the restricted one.
TEST(GlassProgramDeathTest, CompileErrorShowsThroughAWarmShaderCache)
{
    // Fork, not re-run: both children must share the cache made here.
    GTEST_FLAG_SET(death_test_style, "fast");
    char cache[] = "/tmp/varnocle-shader-cache-XXXXXX";
    ASSERT_NE(mkdtemp(cache), nullptr);
    setenv("MESA_SHADER_CACHE_DIR", cache, 1);
    unsetenv("MESA_SHADER_CACHE_DISABLE");

    EXPECT_EXIT(
        {
            openTestWindow();
            buildGlassProgram();
            glFinish();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");

    EXPECT_EXIT(
        {
            setenv("MESA_GL_VERSION_OVERRIDE", "2.1", 1);
            setenv("MESA_GLSL_VERSION_OVERRIDE", "110", 1);
            openTestWindowOnAnyDriver();
            buildGlassProgram();
        },
        ::testing::ExitedWithCode(1),
        "^varnocle: the glass vertex shader does not compile: [^\n]*GLSL 1\\.20 is not supported[^\n]*\n$");

    std::filesystem::remove_all(cache);
}
