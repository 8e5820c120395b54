#include "render/scene_target.h"

#include "game/game_state.h"
#include "platform/presentation.h"
#include "platform/window.h"
#include "render/texture_coverage.h"

SceneTarget sceneTarget;
GLuint spriteTextureA = 0;
GLuint spriteTextureB = 0;
GLuint backgroundNormalTexture = 0;

GLuint uploadTexture(const ImageBuffer& image)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows go up unchanged: the image's first row becomes t = 0, which the
    // sprite quad and the glass pass put at the top of the screen.
    glTexImage2D(GL_TEXTURE_2D, 0, 4, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.empty() ? nullptr : image.pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    recordAlphaCoverage(texture, image);
    return texture;
}

SceneTarget createSceneTarget()
{
    SceneTarget target;

    glGenTextures(1, &target.sceneTexture);
    glBindTexture(GL_TEXTURE_2D, target.sceneTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // The refraction reaches past the screen edges; mirroring there shows the
    // scene folded back instead of the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    // No data: every frame clears the target before drawing into it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, game.screenWidth, game.screenHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenFramebuffersEXT(1, &target.sceneFramebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target.sceneFramebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, target.sceneTexture, 0);

    glGenRenderbuffersEXT(1, &target.sceneDepthBuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, target.sceneDepthBuffer);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, game.screenWidth, game.screenHeight);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 target.sceneDepthBuffer);

    // Drawing into an incomplete target would silently show nothing every frame.
    const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    if (status != GL_FRAMEBUFFER_COMPLETE_EXT)
        FatalError("the off-screen framebuffer is incomplete (status 0x%04X)", static_cast<unsigned>(status));

    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, FrameFramebuffer());
    return target;
}

void destroySceneTarget(SceneTarget& target)
{
    glDeleteTextures(1, &target.sceneTexture);
    glDeleteRenderbuffersEXT(1, &target.sceneDepthBuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, FrameFramebuffer());
    glDeleteFramebuffersEXT(1, &target.sceneFramebuffer);
    // The names are gone; keep none that a later call could delete twice.
    target = SceneTarget{};
}
