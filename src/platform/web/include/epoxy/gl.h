// In the browser there is no libepoxy: the GL the game draws with is
// Emscripten's emulation of the fixed-function OpenGL on WebGL 2. This header
// stands in for libepoxy's, so that the drawing is compiled from the same
// source as on the desktop. It gives the two queries of libepoxy's that the
// game asks, and takes over the few calls WebGL does not have or takes
// differently (platform/web/gl_web.cpp says what each one does):
// - the framebuffer object functions under their EXT names, which WebGL
//   offers only under the core names;
// - glPushAttrib and glPopAttrib, which the emulation lacks, for the groups
//   of state the game pushes;
// - the state those two restore and WebGL cannot be asked for (the texture
//   switch per unit, the texture environment), kept as it is set;
// - texturing on a unit with no texture bound, which GL leaves out and the
//   emulation samples as black: the unit's texturing is handed on switched
//   off while nothing is bound to it;
// - texture and depth buffer formats WebGL names only by size;
// - drawing between glBegin and glEnd: the emulation takes every vertex's
//   colour and texture coordinates from calls made for that vertex, where GL
//   takes the current ones, so each vertex is handed on with them;
// - the shading language's version, which WebGL gives in a form of its own,
//   and the state GL can be asked for that WebGL cannot (the blending's
//   factors under their old names, the current colour), and reading pixels
//   back as RGB, which WebGL reads only as RGBA;
// - the shader texts, which are desktop GLSL 1.20: the version line goes and
//   integer constants become float constants, as GLSL ES wants them;
// - glCopyImageSubData, which WebGL lacks and the game calls only where
//   ARB_copy_image is offered, which it never is here.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

// libepoxy's two queries: the GL version times ten, and whether the driver
// (here the emulation) offers an extension.
int epoxy_gl_version();
bool epoxy_has_gl_extension(const char* extension);

void webBegin(GLenum mode);
void webEnd();
void webColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void webTexCoord2f(GLfloat s, GLfloat t);
void webVertex3f(GLfloat x, GLfloat y, GLfloat z);
inline void webVertex2f(GLfloat x, GLfloat y)
{
    webVertex3f(x, y, 0.0f);
}
inline void webVertex3i(GLint x, GLint y, GLint z)
{
    webVertex3f(static_cast<GLfloat>(x), static_cast<GLfloat>(y), static_cast<GLfloat>(z));
}
// glRectf, which the emulation lacks: the polygon GL defines it as.
inline void webRectf(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2)
{
    webBegin(GL_QUADS);
    webVertex2f(x1, y1);
    webVertex2f(x2, y1);
    webVertex2f(x2, y2);
    webVertex2f(x1, y2);
    webEnd();
}
const GLubyte* webGetString(GLenum name);
void webGetIntegerv(GLenum name, GLint* values);
void webPixelStorei(GLenum name, GLint value);
void webReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels);
void webGetFloatv(GLenum name, GLfloat* values);
void webPushAttrib(GLbitfield mask);
void webPopAttrib();
void webEnable(GLenum cap);
void webDisable(GLenum cap);
void webActiveTexture(GLenum unit);
void webBindTexture(GLenum target, GLuint texture);
void webTexEnvi(GLenum target, GLenum name, GLint value);
void webTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                   GLenum format, GLenum type, const void* pixels);
void webRenderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width, GLsizei height);
void webShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths);
void webCopyImageSubData(GLuint, GLenum, GLint, GLint, GLint, GLint, GLuint, GLenum, GLint, GLint, GLint, GLint,
                         GLsizei, GLsizei, GLsizei);

// The framebuffer functions as pointers, as libepoxy gives them, so that the
// game may ask whether one is there.
inline PFNGLGENFRAMEBUFFERSPROC const webGenFramebuffers = glGenFramebuffers;
inline PFNGLBINDFRAMEBUFFERPROC const webBindFramebuffer = glBindFramebuffer;
inline PFNGLDELETEFRAMEBUFFERSPROC const webDeleteFramebuffers = glDeleteFramebuffers;
inline PFNGLFRAMEBUFFERTEXTURE2DPROC const webFramebufferTexture2D = glFramebufferTexture2D;
inline PFNGLCHECKFRAMEBUFFERSTATUSPROC const webCheckFramebufferStatus = glCheckFramebufferStatus;
inline PFNGLGENRENDERBUFFERSPROC const webGenRenderbuffers = glGenRenderbuffers;
inline PFNGLBINDRENDERBUFFERPROC const webBindRenderbuffer = glBindRenderbuffer;
inline PFNGLDELETERENDERBUFFERSPROC const webDeleteRenderbuffers = glDeleteRenderbuffers;
inline PFNGLFRAMEBUFFERRENDERBUFFERPROC const webFramebufferRenderbuffer = glFramebufferRenderbuffer;

#define glGenFramebuffersEXT webGenFramebuffers
#define glBindFramebufferEXT webBindFramebuffer
#define glDeleteFramebuffersEXT webDeleteFramebuffers
#define glFramebufferTexture2DEXT webFramebufferTexture2D
#define glCheckFramebufferStatusEXT webCheckFramebufferStatus
#define glGenRenderbuffersEXT webGenRenderbuffers
#define glBindRenderbufferEXT webBindRenderbuffer
#define glDeleteRenderbuffersEXT webDeleteRenderbuffers
#define glFramebufferRenderbufferEXT webFramebufferRenderbuffer
#define glRenderbufferStorageEXT webRenderbufferStorage
#define glBegin webBegin
#define glEnd webEnd
#define glColor4f webColor4f
#define glTexCoord2f webTexCoord2f
#define glVertex2f webVertex2f
#define glVertex3f webVertex3f
#define glVertex3i webVertex3i
#define glRectf webRectf
#define glGetString webGetString
#define glGetIntegerv webGetIntegerv
#define glPixelStorei webPixelStorei
#define glReadPixels webReadPixels
#define glGetFloatv webGetFloatv
#define glPushAttrib webPushAttrib
#define glPopAttrib webPopAttrib
#define glEnable webEnable
#define glDisable webDisable
#define glActiveTexture webActiveTexture
#define glBindTexture webBindTexture
#define glTexEnvi webTexEnvi
#define glTexImage2D webTexImage2D
#define glShaderSource webShaderSource
#define glCopyImageSubData webCopyImageSubData
