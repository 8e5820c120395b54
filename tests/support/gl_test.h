// Tests that draw: a real window and OpenGL context (Mesa under Xvfb in CI),
// read back with glReadPixels.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platform/gl.h"

// The size of the private X screen the next openTestWindow starts (1280 x 1024
// unless told); has no effect on a shared display.
void useTestScreen(int width, int height);

// Starts the private X screen now, before any window: for tests that start a
// window manager first. openTestWindow does it otherwise.
void startTestDisplay();

// How far the reference picture's 8 x 8 block averages may move on this
// system's rasteriser (one channel of one block): Mesa's on Linux and under
// Wine, the browser's own (SwiftShader's, on this machine) in the page.
int referencePictureTolerance();

// How many of the reference frame's 786,432 pixels may differ by more than 2
// in a channel from the frame Mesa's llvmpipe drew on Linux: the glass's
// highlights magnify the least difference in a normal, so another rasteriser
// moves their edges.
int referenceFramePixelsAstray();

// Opens the 1024 x 768 game window once per test process, loads the extensions,
// applies the game's fixed GL state and removes the frame cap.
void openTestWindow();

// The same, but loading the GL entry points without InitGLExtensions' demands
// on the driver: for what the game does on a driver that start-up would refuse.
void openTestWindowOnAnyDriver();

// The RGBA bytes of the window pixel at (x, y), y down, from the buffer that
// glReadBuffer names (the back buffer unless changed).
std::array<std::uint8_t, 4> readPixel(int x, int y);

// A small RGBA8 texture with nearest filtering, from bytes R, G, B, A with the
// first row first; leaves texture 0 bound on the active unit.
GLuint makeNearestTexture(int width, int height, const std::uint8_t* rgba);

// For tests that check the game's state rather than its pixels: every GL call of
// every frame is still made on the real context, so GL errors and sanitizer
// reports are still caught, but the scissor box lets only the bottom-left pixel
// be rasterised. A frame then costs a small fraction of a fully drawn one on a
// software renderer. The game never touches the scissor state itself.
void drawOnlyOnePixel();
// Back to drawing every pixel.
void drawEveryPixel();

// Every GL error raised since the last call, as a failed expectation.
void expectNoGLError(const char* where);

// A piece of GL state that glGetIntegerv reads; -1 if it wrote nothing.
GLint glInteger(GLenum name);

// Fixture: window open, game state reset to its starting values, window cleared
// to transparent black with the window's framebuffer bound and program 0 in use.
class GLTest : public ::testing::Test {
   protected:
    void SetUp() override;
    void TearDown() override;
};
