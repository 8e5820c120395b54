// Levels, scores and the HUD text.
#pragma once

#include "app/game_state.h"

// Target growth and background zoom easing (unpaused frames).
void updateLevelGrowth();

// The level label and the score, drawn on the window.
void drawScoreText();

// Level-up (third player point or the A key) and game reset (third computer point).
void updateLevelStep();

// A new random pair of tints for a new level.
void rollNewTints();

// The tint pair for three random draws (red, green, blue). False, with the tints
// untouched, when the draws give no direction: all zero, or equal after
// normalisation to the grey level.
bool tintsFromDraws(float red, float green, float blue, Rgb& tintA, Rgb& tintB);
