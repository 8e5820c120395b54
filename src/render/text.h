// Bitmap text in the built-in 8 x 16 console font.
#pragma once

// Draws text with the top-left of its first cell at (x, y) in window pixels, y
// down; each character advances 8 pixels and only codes 32 to 127 are drawn.
// Glyph texels are opaque white, the rest transparent black, modulated by the
// current colour. Saves and restores the matrices and the texture, enable and
// transform state it touches.
void DrawText(const char* text, int x, int y);

// The same with every glyph drawn scale times as wide and as high, each texel
// a square of scale pixels: text that stays readable in a window that shows
// the frame scaled down.
void DrawTextScaled(const char* text, int x, int y, int scale);

// The font: 96 glyphs for codes 32..127, 16 rows each, most significant bit on
// the left. Generated at build time from a console font.
extern const unsigned char fontGlyphs[96][16];

// For what is drawn over the whole frame (text, the bands behind it): pushes
// the GL state named (and the matrices' mode), and sets one unit a pixel of the
// viewport, y down. endViewportPixels puts everything back.
void beginViewportPixels(unsigned int pushedAttributes);
void endViewportPixels();
