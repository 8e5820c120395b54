// Placeholder until this part of the game is built.
#include "render/composition.h"
#include "platform/gl.h"

void beginScenePass() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
void finishScenePass() {}
void drawGlassPasses() {}
void endGlassComposition() {}
