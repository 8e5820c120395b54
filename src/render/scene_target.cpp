// Placeholder until this part of the game is built.
#include "render/scene_target.h"

SceneTarget sceneTarget;
GLuint spriteTextureA = 0;
GLuint spriteTextureB = 0;
GLuint backgroundNormalTexture = 0;
GLuint uploadTexture(const ImageBuffer&) { return 0; }
SceneTarget createSceneTarget() { return {}; }
void destroySceneTarget(SceneTarget&) {}
