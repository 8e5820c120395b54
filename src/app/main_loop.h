// One frame per pass: exit test, scene, pause key, simulation, glass, target,
// HUD, level step, present.
#pragma once

// Runs one frame. Returns false, having drawn nothing, when Escape or a close
// request ends the game.
bool runFrame();

// Runs frames until runFrame says stop.
void runMainLoop();
