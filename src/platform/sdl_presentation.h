// Inside the platform layer only: the window side of presentation.
#pragma once

struct SDL_Window;

// Takes over the open window: remembers the frame size and chooses the frame's
// target. No GL calls.
void startPresentation(SDL_Window* window, int frameWidth, int frameHeight);

// The frame with no window at all: always drawn into the off-screen
// framebuffer, and never shown.
void startOffscreenPresentation(int frameWidth, int frameHeight);

// Forgets the window and the off-screen framebuffer (the context is going).
void stopPresentation();

// Shows the frame: scales it onto the window if it was drawn off-screen,
// swaps, follows the desktop (platform/window_placement.h), and picks the
// target of the next frame for the window's current size. A frame that is not
// paced (start-up's progress) is shown only if a refresh of the display has
// passed since the last one shown (UnpacedFrameDue).
void presentFrame(SDL_Window* window, bool paced);

// Enters or leaves desktop full screen, from the state the window is in.
void toggleFullScreen(SDL_Window* window);

// The frame's height in its own pixels: the rows a steered pointer keeps to.
int presentedFrameHeight();

// Pointer positions between window pixels and frame pixels. A window pixel
// maps to the frame pixel under its centre, and back.
int frameXFromWindow(int windowX);
int frameYFromWindow(int windowY);
int windowXFromFrame(int frameX);
int windowYFromFrame(int frameY);
