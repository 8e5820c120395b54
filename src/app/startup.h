// Start-up and shutdown of the game.
#pragma once

// Opens the window, computes the textures behind the progress display, builds the
// GL objects and gives the game state its starting values.
void startGame();

// The same start-up for a replay checked without being watched: a context that
// no window shows, the textures computed without progress frames (the same
// random draws), and no sound.
void startGameUnseen();

// Shows the pointer again and releases the off-screen target.
void shutdownGame();

// The textures from the computed images, the glass program and the off-screen
// target, in the order start-up makes them.
void createGameGLObjects();

// The GL state every drawing relies on, set once after the extensions load:
// pixel space in the model-view matrix, alpha test dropping alpha 0, blending on.
void applyFixedGLState();
