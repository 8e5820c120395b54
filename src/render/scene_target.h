// The off-screen target the scene is drawn into each frame, and the textures
// made from the procedural images.
#pragma once

#include "platform/gl.h"
#include "core/image_buffer.h"

struct SceneTarget {
    GLuint sceneFramebuffer = 0;
    GLuint sceneTexture = 0;      // colour, screen-sized, mirrored repeat
    GLuint sceneDepthBuffer = 0;  // depth renderbuffer
};

extern SceneTarget sceneTarget;
extern GLuint spriteTextureA;
extern GLuint spriteTextureB;
extern GLuint backgroundNormalTexture;

// A linear, repeating RGBA texture from the image, left bound on the active unit.
GLuint uploadTexture(const ImageBuffer& image);

// The screen-sized framebuffer with its colour texture and depth renderbuffer.
// Leaves no framebuffer, renderbuffer or 2D texture bound. An incomplete
// framebuffer ends the game with its status on stderr and status 1.
SceneTarget createSceneTarget();

// Deletes the colour texture, the depth renderbuffer, binds the window's
// framebuffer and deletes the framebuffer object.
void destroySceneTarget(SceneTarget& target);
