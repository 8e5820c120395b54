/*
 * Draws strings as textured quads, one per printable character, cut from a single texture that is
 * built from the font bits at the first draw and kept from then on. The text is drawn between
 * beginViewportPixels and endViewportPixels, which must be paired: each begin leaves one entry on
 * the attribute stack and on both matrix stacks. Colour and blending are the caller's to set.
 */
#include "render/text.h"

#include <vector>

#include "platform/gl.h"

namespace {

constexpr int GLYPH_W = 8;
constexpr int GLYPH_H = 16;
constexpr int FIRST_CODE = 32;
constexpr int GLYPH_COUNT = 96;                                   // codes 32..127
constexpr int ATLAS_COLUMNS = 16;                                 // glyphs per atlas row
constexpr int ATLAS_W = ATLAS_COLUMNS * GLYPH_W;                  // 128
constexpr int ATLAS_H = (GLYPH_COUNT / ATLAS_COLUMNS) * GLYPH_H;  // 96

// 0 means not built yet: glGenTextures never hands out 0, so the first draw can test for it.
GLuint fontTexture = 0;

// Opaque white where the glyph is set, transparent black elsewhere, so that the
// current colour tints the text and blending hides the cell background.
void createFontTexture()
{
    std::vector<unsigned char> texels(static_cast<std::size_t>(ATLAS_W) * ATLAS_H * 4, 0);
    for (int glyph = 0; glyph < GLYPH_COUNT; ++glyph) {
        // Code 65 is glyph 33, in atlas column 1 and row 2, so its cell starts at texel (8, 32).
        const int left = (glyph % ATLAS_COLUMNS) * GLYPH_W;
        const int top = (glyph / ATLAS_COLUMNS) * GLYPH_H;
        for (int row = 0; row < GLYPH_H; ++row) {
            for (int column = 0; column < GLYPH_W; ++column) {
                // Bit 7 is the leftmost pixel: column 0 tests 0x80, column 7 tests 0x01.
                if (!(fontGlyphs[glyph][row] & (0x80 >> column))) continue;
                unsigned char* texel = &texels[(static_cast<std::size_t>(top + row) * ATLAS_W + left + column) * 4];
                texel[0] = texel[1] = texel[2] = texel[3] = 255;
            }
        }
    }
    glGenTextures(1, &fontTexture);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ATLAS_W, ATLAS_H, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Cells touch in the atlas, so linear filtering would blend in neighbouring glyphs and blur
    // scaled text.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

void DrawText(const char* text, int x, int y)
{
    DrawTextScaled(text, x, y, 1);
}

void beginViewportPixels(unsigned int pushedAttributes)
{
    // The transform bit is added whatever the caller names, because the matrix mode changes below.
    glPushAttrib(pushedAttributes | GL_TRANSFORM_BIT);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Bottom is the viewport's height and top is 0, which makes y run down from the viewport's top
    // edge.
    glOrtho(0, viewport[2], viewport[3], 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void endViewportPixels()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Popped last, since restoring the matrices changes the matrix mode once more.
    glPopAttrib();
}

void DrawTextScaled(const char* text, int x, int y, int scale)
{
    if (text == nullptr || *text == '\0') return;

    beginViewportPixels(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_TRANSFORM_BIT);

    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE0);
    // Has to come before glBegin, inside which textures cannot be created, and after the push, so
    // that the pop restores the caller's binding.
    if (fontTexture == 0) createFontTexture();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    const float cellW = static_cast<float>(GLYPH_W * scale);
    const float cellH = static_cast<float>(GLYPH_H * scale);
    glBegin(GL_QUADS);
    float left = static_cast<float>(x);
    const float top = static_cast<float>(y);
    for (const char* c = text; *c != '\0'; ++c, left += cellW) {
        // Where char is signed, bytes above 127 would otherwise turn negative.
        const int code = static_cast<unsigned char>(*c);
        // The loop still advances left, so a skipped character leaves a blank cell; a newline does
        // the same and starts no new line.
        if (code < FIRST_CODE || code > 127) continue;
        const int glyph = code - FIRST_CODE;
        const float s0 = static_cast<float>((glyph % ATLAS_COLUMNS) * GLYPH_W) / ATLAS_W;
        const float t0 = static_cast<float>((glyph / ATLAS_COLUMNS) * GLYPH_H) / ATLAS_H;
        const float s1 = s0 + static_cast<float>(GLYPH_W) / ATLAS_W;
        const float t1 = t0 + static_cast<float>(GLYPH_H) / ATLAS_H;
        glTexCoord2f(s0, t0);
        glVertex2f(left, top);
        glTexCoord2f(s0, t1);
        glVertex2f(left, top + cellH);
        glTexCoord2f(s1, t1);
        glVertex2f(left + cellW, top + cellH);
        glTexCoord2f(s1, t0);
        glVertex2f(left + cellW, top);
    }
    glEnd();

    endViewportPixels();
}
