#include <gtest/gtest.h>

#include <cstdint>

#include "core/image_buffer.h"
#include "render/scene_target.h"
#include "support/gl_test.h"

namespace {

using SceneTargetTest = GLTest;

// Draws a small square whose four corners all carry texture coordinate
// (s, 0.5), so every pixel of it is the texture's value at that one point,
// and returns that value's red.
int redAt(GLuint texture, float s, int slot)
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBlendFunc(GL_ONE, GL_ZERO);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const float x = 10.0f + 20.0f * static_cast<float>(slot);
    glBegin(GL_QUADS);
    glTexCoord2f(s, 0.5f);
    glVertex2f(x, 10.0f);
    glVertex2f(x, 20.0f);
    glVertex2f(x + 10.0f, 20.0f);
    glVertex2f(x + 10.0f, 10.0f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    return readPixel(static_cast<int>(x) + 5, 15)[0];
}

}  // namespace

TEST_F(SceneTargetTest, CreationLeavesTheWindowBoundAndACompleteTarget)
{
    const SceneTarget target = createSceneTarget();
    EXPECT_EQ(glInteger(GL_FRAMEBUFFER_BINDING_EXT), 0);
    EXPECT_EQ(glInteger(GL_RENDERBUFFER_BINDING_EXT), 0);
    EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), 0);

    glBindTexture(GL_TEXTURE_2D, target.sceneTexture);
    GLint width = 0, height = 0, format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(format, GL_RGBA8);
    glBindTexture(GL_TEXTURE_2D, 0);

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target.sceneFramebuffer);
    EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

    SceneTarget destroyed = target;
    destroySceneTarget(destroyed);
    EXPECT_FALSE(glIsTexture(target.sceneTexture));
    EXPECT_FALSE(glIsRenderbufferEXT(target.sceneDepthBuffer));
    EXPECT_FALSE(glIsFramebufferEXT(target.sceneFramebuffer));
    EXPECT_EQ(glInteger(GL_FRAMEBUFFER_BINDING_EXT), 0);
}

// Drawing in pixel space into the target lands where the glass shader looks
// for it: window position (x, y) at texel (x, 767 - y).
TEST_F(SceneTargetTest, SceneIsMirroredPastTheEdgeAndProceduralTexturesRepeat)
{
    SceneTarget target = createSceneTarget();
    // A left-to-right ramp drawn into the target the way the scene is drawn.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target.sceneFramebuffer);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBegin(GL_QUADS);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(0.0f, 768.0f);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    glVertex2f(1024.0f, 768.0f);
    glVertex2f(1024.0f, 0.0f);
    glEnd();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

    // The same ramp as an image of the game's own kind, uploaded as such.
    ImageBuffer image = CreateImageBuffer(64, 4, IMAGE_FORMAT_RGBA8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 64; ++x) WritePixel(image, x, y, 0xFF000000u | static_cast<std::uint32_t>(4 * x) << 16);
    const GLuint procedural = uploadTexture(image);
    EXPECT_EQ(static_cast<GLuint>(glInteger(GL_TEXTURE_BINDING_2D)), procedural);

    const int scene09 = redAt(target.sceneTexture, 0.9f, 0);
    const int scene11 = redAt(target.sceneTexture, 1.1f, 1);
    const int scene01 = redAt(target.sceneTexture, 0.1f, 2);
    EXPECT_NEAR(scene09, 230, 2);
    EXPECT_NEAR(scene11, scene09, 1);
    EXPECT_NE(scene11, scene01);

    const int image09 = redAt(procedural, 0.9f, 3);
    const int image11 = redAt(procedural, 1.1f, 4);
    const int image01 = redAt(procedural, 0.1f, 5);
    EXPECT_NEAR(image01, 25, 2);
    EXPECT_NEAR(image11, image01, 1);
    EXPECT_NE(image11, image09);

    glDeleteTextures(1, &procedural);
    destroySceneTarget(target);
}

// The image's first row becomes t = 0.
TEST_F(SceneTargetTest, UploadKeepsTheImagesFirstRowAtTZero)
{
    ImageBuffer image = CreateImageBuffer(4, 4, IMAGE_FORMAT_RGBA8, 4);
    for (int x = 0; x < 4; ++x) {
        WritePixel(image, x, 0, 0xFFFF0000u);
        for (int y = 1; y < 4; ++y) WritePixel(image, x, y, 0xFF0000FFu);
    }
    const GLuint texture = uploadTexture(image);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE, GL_ZERO);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.5f, 0.125f);  // the middle of the first row
    glVertex2f(0.0f, 0.0f);
    glVertex2f(0.0f, 10.0f);
    glVertex2f(10.0f, 10.0f);
    glVertex2f(10.0f, 0.0f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    const auto pixel = readPixel(5, 5);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[2], 0);
    glDeleteTextures(1, &texture);
}
