// The glass program: a sheet of moulded glass given as a normal map, lit by one
// point light, refracting the scene behind it.
#pragma once

#include "platform/gl.h"

extern const char glassVertexSource[];
extern const char glassFragmentSource[];

extern GLuint glassProgram;
extern GLint colorTextureLocation;  // sampler of the glass, unit 0
extern GLint bgLocation;            // sampler of the scene behind, unit 1

// Compiles and links the glass program, makes it current and binds its samplers
// to units 0 and 1. A shader that fails to compile or link ends the game with its
// first error on stderr and status 1.
void buildGlassProgram();

// Compiles the two texts (lengths in characters) and links them into a new
// program; ends the game with the first error of the compiler or linker.
// buildGlassProgram uses it with the glass texts.
GLuint linkGlassProgram(const char* vertexText, GLint vertexLength, const char* fragmentText, GLint fragmentLength);
