// The one way into OpenGL: GLEW's declarations, with the GL headers behind them.
#pragma once

#include <GL/glew.h>
