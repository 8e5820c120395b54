/*
 * Draws short strings through DrawText and DrawTextScaled, reads the pixels back and compares them
 * with the bits of fontGlyphs, so the expected picture comes from the font table itself. The tests
 * that read pixels set the blend function and the colour before drawing, and count lit pixels
 * where a blank result could otherwise pass. One test checks the GL state left after a draw, and
 * one checks ImageBuffer's byte order without a fixture.
 */
#include <gtest/gtest.h>

#include "core/image_buffer.h"
#include "render/text.h"
#include "support/gl_test.h"

namespace {

bool glyphBit(char c, int column, int row)
{
    // The table starts at code 32, so 'A' (65) is entry 33. The leftmost column is the high bit:
    // column 0 tests 0x80, column 7 tests 0x01.
    return (fontGlyphs[static_cast<unsigned char>(c) - 32][row] & (0x80 >> column)) != 0;
}

}  // namespace

using TextTest = GLTest;

// Every texel of each cell is either the glyph (white) or left untouched.
TEST_F(TextTest, GlyphsLandAtTheTopLeftEightPixelsApart)
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
    DrawText("A#", 40, 100);
    for (int cell = 0; cell < 2; ++cell) {
        const char c = "A#"[cell];
        for (int row = 0; row < 16; ++row) {
            for (int column = 0; column < 8; ++column) {
                const auto pixel = readPixel(40 + 8 * cell + column, 100 + row);
                const std::uint8_t expected = glyphBit(c, column, row) ? 255 : 0;
                ASSERT_EQ(pixel[0], expected) << c << " column " << column << " row " << row;
            }
        }
    }
    // Nothing outside the two cells.
    for (int x = 30; x < 66; ++x) {
        // The cells cover x 40 to 55 and y 100 to 115, so these loops read the pixels just outside
        // each edge.
        EXPECT_EQ(readPixel(x, 99)[0], 0);
        EXPECT_EQ(readPixel(x, 116)[0], 0);
    }
    for (int y = 100; y < 116; ++y) {
        EXPECT_EQ(readPixel(39, y)[0], 0);
        EXPECT_EQ(readPixel(56, y)[0], 0);
    }
}

TEST_F(TextTest, TheCurrentColourTintsTheGlyphs)
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 0, 0, 1);
    DrawText("#", 0, 0);
    int lit = 0;
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 8; ++column) {
            if (!glyphBit('#', column, row)) continue;
            const auto pixel = readPixel(column, row);
            EXPECT_EQ(pixel[0], 255);
            EXPECT_EQ(pixel[1], 0);
            ++lit;
        }
    }
    // Without this count, a blank glyph would pass with nothing compared.
    EXPECT_GT(lit, 10);
}

TEST_F(TextTest, CodesOutsideThePrintableRangeDrawNothingButKeepTheirCell)
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
    // The literal is split because a hex escape takes every hex digit after it: "\x80A" would be
    // one escape.
    DrawText(
        "\x01\x80"
        "A",
        0, 200);
    for (int x = 0; x < 16; ++x)
        for (int y = 200; y < 216; ++y) ASSERT_EQ(readPixel(x, y)[0], 0) << x << "," << y;
    int lit = 0;
    for (int x = 16; x < 24; ++x)
        for (int y = 200; y < 216; ++y) lit += readPixel(x, y)[0] == 255;
    // The A lit in the third cell shows that both codes before it moved the position on by 8.
    EXPECT_GT(lit, 10);
}

TEST_F(TextTest, DrawingTextLeavesTheCallersStateAsItWas)
{
    glMatrixMode(GL_MODELVIEW);
    GLfloat before[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    glDisable(GL_TEXTURE_2D);
    DrawText("state", 10, 10);
    GLfloat after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    // Exact comparison suits a matrix that was saved and restored; undoing a transform by
    // arithmetic could leave rounding errors.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST(ImageBuffer, WritePixelStoresRedGreenBlueAlphaInThatOrder)
{
    ImageBuffer image = CreateImageBuffer(3, 2, IMAGE_FORMAT_RGBA8, 4);
    EXPECT_EQ(image.pitch, 12);
    WritePixel(image, 2, 1, 0xAABBCCDDu);
    // Offset 20, the last of the image's six texels.
    const std::uint8_t* p = &image.pixels[1 * 12 + 2 * 4];
    EXPECT_EQ(p[0], 0xBB);
    EXPECT_EQ(p[1], 0xCC);
    EXPECT_EQ(p[2], 0xDD);
    EXPECT_EQ(p[3], 0xAA);
    EXPECT_EQ(image.pixels[0], 0);  // untouched pixels are zero
}

// Scaled, each texel of the glyph is a square of that many pixels.
TEST_F(TextTest, ScaledGlyphsAreMadeOfSquaresOfTheScale)
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
    DrawTextScaled("A", 20, 30, 2);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 16; ++x) {
            // At scale 2, x 6 and 7 both fall in glyph column 3.
            const std::uint8_t expected = glyphBit('A', x / 2, y / 2) ? 255 : 0;
            ASSERT_EQ(readPixel(20 + x, 30 + y)[0], expected) << "x " << x << " y " << y;
        }
    }
    EXPECT_EQ(readPixel(36, 30)[0], 0);
    EXPECT_EQ(readPixel(20, 62)[0], 0);
}
