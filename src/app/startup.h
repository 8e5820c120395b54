// Start-up and shutdown of the game.
#pragma once

#include <cstdint>
#include <vector>

// Opens the window, computes the textures behind the progress display, builds the
// GL objects and gives the game state its starting values. False when a close
// request or a quit signal came while the textures were computed: start-up
// stopped there, and the game is to end (shutdownGame) without a frame.
bool startGame();

// The height map: the random draws, then every column with a progress frame
// after each. Stops between columns when the game is asked to end
// (platform/input.h, QuitRequestPending), and then says false.
bool generateHeightMap();

// The normal map from the heights, with a progress frame after each column.
// Stops between columns when the game is asked to end, and then says false.
bool generateNormalMap(const std::vector<float>& heights);

// Start-up's work from the seed on, without progress frames (the same random
// draws): the textures, the GL objects and the starting state. The context is
// current and has the fixed GL state. For a replay checked unseen, and for the
// tests and benchmarks that play the game in a window of their own.
void computeGameFromSeed(std::int32_t seed);

// The same start-up for a replay checked without being watched: a context that
// no window shows, the textures computed without progress frames (the same
// random draws), and no sound.
void startGameUnseen();

// In a game already started: the state record as start-up finds it, the
// landscape of another seed (a replay's) computed behind the progress display
// with start-up's random draws and uploaded as a new backgroundNormalTexture,
// and the starting state. The glass sprites,
// the program and the off-screen target stay the ones there are. The texture
// it replaced is the caller's to keep. False, with backgroundNormalTexture
// unchanged, when the game was asked to end meanwhile.
bool computeLandscapeShown(std::int32_t seed);

// Shows the pointer again and releases the off-screen target.
void shutdownGame();

// The textures from the computed images, the glass program and the off-screen
// target, in the order start-up makes them.
void createGameGLObjects();

// The GL state every drawing relies on, set once after the extensions load:
// pixel space in the model-view matrix, alpha test dropping alpha 0, blending on.
void applyFixedGLState();
