// Start-up and shutdown of the game.
#pragma once

// Opens the window, computes the textures behind the progress display, builds the
// GL objects and gives the game state its starting values. False when a close
// request or a quit signal came while the textures were computed: start-up
// stopped there, and the game is to end (shutdownGame) without a frame.
bool startGame();

// Shows the pointer again and releases the off-screen target.
void shutdownGame();

// The textures from the computed images, the glass program and the off-screen
// target, in the order start-up makes them.
void createGameGLObjects();

// The GL state every drawing relies on, set once after the extensions load:
// pixel space in the model-view matrix, alpha test dropping alpha 0, blending on.
void applyFixedGLState();
