// One frame per pass: exit test, scene, pause key, simulation, glass, target,
// HUD, level step, present.
#pragma once

// Runs one frame. Returns false, having drawn nothing, when Escape or a close
// request ends the game.
bool runFrame();

// What the loop does between two frames: keeps the player's files, and lets a
// paused game whose window is out of play sleep until that changes.
void waitBetweenFrames();

// Runs frames until runFrame says stop.
void runMainLoop();
