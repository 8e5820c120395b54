// Placeholder until this part of the game is built.
#include "render/glass_shader.h"

const char glassVertexSource[] = "";
const char glassFragmentSource[] = "";
GLuint glassProgram = 0;
GLint colorTextureLocation = -1;
GLint bgLocation = -1;
void buildGlassProgram() {}
