// One frame per pass: exit test, scene, pause key, simulation, glass, target,
// HUD, level step, present. The rules and the drawing take turns in this
// order; this is the one place that knows it.
#pragma once

#include "game/target_motion.h"

// Runs one frame. Returns false, having drawn nothing, when Escape or a close
// request ends the game.
bool runFrame();

// Places this frame's lenses (a rule: it reads the clock), then draws the
// plain copy and the glass pass on the window and the lenses over them.
// Returns where the target stands.
TargetPosition drawGlassAndLenses();

// The bonus at the target: each stage is drawn, then its rule may end it.
void updateBonusEffect(float targetX, float targetY);

// What the loop does between two frames: keeps the player's files, works the
// pause menu (app/pause_menu.h), and lets a paused game whose window is out of
// play sleep until that changes.
void waitBetweenFrames();

// Runs frames until runFrame says stop.
void runMainLoop();
