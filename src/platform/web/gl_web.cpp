// What the browser's GL lacks of the desktop GL the game draws with, made up
// here (include/epoxy/gl.h lists it). The state that glPushAttrib saves is read
// back from WebGL where WebGL can say it, and kept here as it is set where only
// the emulation knows it (the texture switch of each unit, the texture
// environment, the alpha test's function).
#include <epoxy/gl.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#undef glEnable
#undef glDisable
#undef glActiveTexture
#undef glBindTexture
#undef glTexEnvi
#undef glTexImage2D
#undef glShaderSource
#undef glGetString
#undef glGetIntegerv
#undef glGetFloatv
#undef glPixelStorei
#undef glReadPixels
#undef glBegin
#undef glEnd
#undef glColor4f
#undef glTexCoord2f
#undef glVertex3f
#undef glPushAttrib
#undef glPopAttrib

namespace {

// The game draws with two texture units.
constexpr int UNITS = 2;

struct Tracked {
    int activeUnit = 0;
    bool texture2D[UNITS] = {};
    GLuint bound[UNITS] = {};
    GLint envMode[UNITS] = {GL_MODULATE, GL_MODULATE};
};

Tracked tracked;
GLint packAlignment = 4;
// Texturing as handed to the emulation on each unit: on where the game has it
// on and a texture is bound.
bool texturing[UNITS] = {};

void handTexturingOn()
{
    const int unit = tracked.activeUnit;
    const bool wanted = tracked.texture2D[unit] && tracked.bound[unit] != 0;
    if (wanted == texturing[unit]) return;
    texturing[unit] = wanted;
    if (wanted)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
}

// GL's current colour and texture coordinates, and whether a glBegin is open.
struct Immediate {
    GLfloat color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    GLfloat texCoord[2] = {0.0f, 0.0f};
    bool open = false;
};

Immediate immediate;

// The emulation keeps a vertex's colour in bytes, truncating: a component
// handed to it as the middle of its byte's step comes out rounded to the
// nearest byte, as the desktop drivers round.
GLfloat byteCentre(GLfloat component)
{
    const float clamped = component < 0.0f ? 0.0f : (component > 1.0f ? 1.0f : component);
    return (std::round(clamped * 255.0f) + 0.5f) / 255.0f;
}

struct Pushed {
    GLbitfield mask = 0;
    Tracked tracked;

    GLboolean blend = 0, alphaTest = 0, depthTest = 0, cullFace = 0, scissorTest = 0;
    GLint viewport[4] = {};
    GLint scissor[4] = {};
    GLint matrixMode = GL_MODELVIEW;
    GLint blendSource = GL_ONE, blendDestination = GL_ZERO;
    GLint alphaFunction = GL_ALWAYS;
    GLfloat alphaReference = 0.0f;
    GLboolean colorMask[4] = {1, 1, 1, 1};
    GLfloat clearColor[4] = {};
};

std::vector<Pushed> pushed;

void setEnabled(GLenum cap, bool on)
{
    if (on)
        webEnable(cap);
    else
        webDisable(cap);
}

// Integer constants in a desktop shader's float arithmetic ("color.r*2") are
// floats to GLSL 1.20 and errors to GLSL ES: every decimal integer that is no
// part of a name or of a float constant is written as a float. The game's
// shaders use no integers of their own (no loops, no indices), so none is
// turned that should have stayed one.
std::string floatConstants(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 64);
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isalpha(c) || c == '_') {
            while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
                out += text[i++];
            continue;
        }
        if (std::isdigit(c) ||
            (c == '.' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            std::size_t end = i;
            bool isFloat = false;
            while (end < text.size()) {
                const unsigned char d = static_cast<unsigned char>(text[end]);
                if (std::isdigit(d)) {
                    ++end;
                } else if (d == '.' || d == 'e' || d == 'E') {
                    isFloat = true;
                    ++end;
                    if ((d == 'e' || d == 'E') && end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
                } else {
                    break;
                }
            }
            out.append(text, i, end - i);
            if (!isFloat) out += ".0";
            i = end;
            continue;
        }
        out += text[i++];
    }
    return out;
}

}  // namespace

int epoxy_gl_version()
{
    // The fixed-function GL and the GLSL 1.20 texts the game draws with, as
    // the emulation gives them on WebGL 2.
    return 21;
}

bool epoxy_has_gl_extension(const char* extension)
{
    // Framebuffer objects are core in WebGL 2; copying between images is not
    // there at all.
    return std::strcmp(extension, "GL_EXT_framebuffer_object") == 0;
}

void webBegin(GLenum mode)
{
    immediate.open = true;
    glBegin(mode);
}

void webEnd()
{
    immediate.open = false;
    glEnd();
}

void webColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    immediate.color[0] = red;
    immediate.color[1] = green;
    immediate.color[2] = blue;
    immediate.color[3] = alpha;
    if (!immediate.open) glColor4f(red, green, blue, alpha);
}

void webTexCoord2f(GLfloat s, GLfloat t)
{
    immediate.texCoord[0] = s;
    immediate.texCoord[1] = t;
}

void webVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    // Every vertex with the same attributes in the same order, as the
    // emulation packs them.
    glColor4f(byteCentre(immediate.color[0]), byteCentre(immediate.color[1]), byteCentre(immediate.color[2]),
              byteCentre(immediate.color[3]));
    glTexCoord2f(immediate.texCoord[0], immediate.texCoord[1]);
    glVertex3f(x, y, z);
}

const GLubyte* webGetString(GLenum name)
{
    // WebGL says "OpenGL ES GLSL ES 3.00 (...)"; what the game's texts are
    // written in, and what webShaderSource makes of them for it, is 1.20.
    static const char shading[] = "1.20 (GLSL ES through WebGL 2)";
    if (name == GL_SHADING_LANGUAGE_VERSION) return reinterpret_cast<const GLubyte*>(shading);
    return glGetString(name);
}

void webGetIntegerv(GLenum name, GLint* values)
{
    // GL 1.1's names of the blending factors, which are the colour's.
    if (name == GL_BLEND_SRC) name = GL_BLEND_SRC_RGB;
    if (name == GL_BLEND_DST) name = GL_BLEND_DST_RGB;
    glGetIntegerv(name, values);
}

void webPixelStorei(GLenum name, GLint value)
{
    if (name == GL_PACK_ALIGNMENT) packAlignment = value;
    glPixelStorei(name, value);
}

void webReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)
{
    if (format != GL_RGB || type != GL_UNSIGNED_BYTE || width <= 0 || height <= 0)
        return glReadPixels(x, y, width, height, format, type, pixels);
    // Read as RGBA, tightly packed, then laid out as GL packs RGB rows.
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    const std::size_t align = static_cast<std::size_t>(packAlignment > 0 ? packAlignment : 1);
    const std::size_t stride = (rowBytes + align - 1) / align * align;
    auto* out = static_cast<unsigned char*>(pixels);
    for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row)
        for (std::size_t column = 0; column < static_cast<std::size_t>(width); ++column)
            for (std::size_t channel = 0; channel < 3; ++channel)
                out[row * stride + column * 3 + channel] =
                    rgba[(row * static_cast<std::size_t>(width) + column) * 4 + channel];
}

void webGetFloatv(GLenum name, GLfloat* values)
{
    if (name != GL_CURRENT_COLOR) return glGetFloatv(name, values);
    for (int i = 0; i < 4; ++i) values[i] = immediate.color[i];
}

void webEnable(GLenum cap)
{
    if (cap != GL_TEXTURE_2D) return glEnable(cap);
    tracked.texture2D[tracked.activeUnit] = true;
    handTexturingOn();
}

void webDisable(GLenum cap)
{
    if (cap != GL_TEXTURE_2D) return glDisable(cap);
    tracked.texture2D[tracked.activeUnit] = false;
    handTexturingOn();
}

void webBindTexture(GLenum target, GLuint texture)
{
    glBindTexture(target, texture);
    if (target != GL_TEXTURE_2D) return;
    tracked.bound[tracked.activeUnit] = texture;
    handTexturingOn();
}

void webActiveTexture(GLenum unit)
{
    const int index = static_cast<int>(unit) - GL_TEXTURE0;
    if (index >= 0 && index < UNITS) tracked.activeUnit = index;
    glActiveTexture(unit);
}

void webTexEnvi(GLenum target, GLenum name, GLint value)
{
    if (target == GL_TEXTURE_ENV && name == GL_TEXTURE_ENV_MODE) tracked.envMode[tracked.activeUnit] = value;
    glTexEnvi(target, name, value);
}

void webTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                   GLenum format, GLenum type, const void* pixels)
{
    // WebGL takes a format by its name, not by its count of components.
    if (internalFormat == 4) internalFormat = GL_RGBA8;
    if (internalFormat == 3) internalFormat = GL_RGB8;
    glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}

void webRenderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width, GLsizei height)
{
    // WebGL takes a depth buffer only with its size named: 24 bits, as the
    // desktop drivers give for the unsized format.
    if (internalFormat == GL_DEPTH_COMPONENT) internalFormat = GL_DEPTH_COMPONENT24;
    glRenderbufferStorage(target, internalFormat, width, height);
}

void webShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths)
{
    // The emulation writes declarations of its own ahead of the text, and
    // GLSL ES takes no #version 120: the version line goes.
    std::string text;
    for (GLsizei i = 0; i < count; ++i) {
        const std::string part = lengths != nullptr && lengths[i] >= 0
                                     ? std::string(strings[i], static_cast<std::size_t>(lengths[i]))
                                     : std::string(strings[i]);
        if (part.rfind("#version", 0) == 0) continue;
        text += part;
    }
    text = floatConstants(text);
    const GLchar* one = text.c_str();
    glShaderSource(shader, 1, &one, nullptr);
}

void webCopyImageSubData(GLuint, GLenum, GLint, GLint, GLint, GLint, GLuint, GLenum, GLint, GLint, GLint, GLint,
                         GLsizei, GLsizei, GLsizei)
{
    // Called only where epoxy_has_gl_extension says ARB_copy_image is there,
    // and it says it never is.
    std::abort();
}

void webPushAttrib(GLbitfield mask)
{
    Pushed saved;
    saved.mask = mask;
    saved.tracked = tracked;
    saved.blend = glIsEnabled(GL_BLEND);
    saved.alphaTest = glIsEnabled(GL_ALPHA_TEST);
    saved.depthTest = glIsEnabled(GL_DEPTH_TEST);
    saved.cullFace = glIsEnabled(GL_CULL_FACE);
    saved.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_VIEWPORT, saved.viewport);
    glGetIntegerv(GL_SCISSOR_BOX, saved.scissor);
    glGetIntegerv(GL_MATRIX_MODE, &saved.matrixMode);
    glGetIntegerv(GL_BLEND_SRC_RGB, &saved.blendSource);
    glGetIntegerv(GL_BLEND_DST_RGB, &saved.blendDestination);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &saved.alphaFunction);
    glGetFloatv(GL_ALPHA_TEST_REF, &saved.alphaReference);
    glGetBooleanv(GL_COLOR_WRITEMASK, saved.colorMask);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, saved.clearColor);
    pushed.push_back(saved);
}

void webPopAttrib()
{
    if (pushed.empty()) return;
    const Pushed saved = pushed.back();
    pushed.pop_back();
    const GLbitfield mask = saved.mask;
    if (mask & (GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT)) {
        setEnabled(GL_BLEND, saved.blend);
        setEnabled(GL_ALPHA_TEST, saved.alphaTest);
    }
    if (mask & GL_ENABLE_BIT) setEnabled(GL_DEPTH_TEST, saved.depthTest);
    if (mask & (GL_ENABLE_BIT | GL_POLYGON_BIT)) setEnabled(GL_CULL_FACE, saved.cullFace);
    if (mask & (GL_ENABLE_BIT | GL_SCISSOR_BIT)) setEnabled(GL_SCISSOR_TEST, saved.scissorTest);
    if (mask & GL_VIEWPORT_BIT) glViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
    if (mask & GL_SCISSOR_BIT) glScissor(saved.scissor[0], saved.scissor[1], saved.scissor[2], saved.scissor[3]);
    if (mask & (GL_ENABLE_BIT | GL_TEXTURE_BIT)) {
        for (int unit = 0; unit < UNITS; ++unit) {
            webActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            if (mask & GL_TEXTURE_BIT) {
                webBindTexture(GL_TEXTURE_2D, saved.tracked.bound[unit]);
                webTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, saved.tracked.envMode[unit]);
            }
            setEnabled(GL_TEXTURE_2D, saved.tracked.texture2D[unit]);
        }
        webActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + saved.tracked.activeUnit));
    }
    if (mask & GL_TRANSFORM_BIT) glMatrixMode(static_cast<GLenum>(saved.matrixMode));
    if (mask & GL_COLOR_BUFFER_BIT) {
        glBlendFunc(static_cast<GLenum>(saved.blendSource), static_cast<GLenum>(saved.blendDestination));
        glAlphaFunc(static_cast<GLenum>(saved.alphaFunction), saved.alphaReference);
        glColorMask(saved.colorMask[0], saved.colorMask[1], saved.colorMask[2], saved.colorMask[3]);
        glClearColor(saved.clearColor[0], saved.clearColor[1], saved.clearColor[2], saved.clearColor[3]);
    }
}
