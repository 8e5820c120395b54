// Levels and scores.
#pragma once

#include "game/game_state.h"

// Target growth and background zoom easing (unpaused frames).
void updateLevelGrowth();

// Level-up (third player point or the A key) and game reset (third computer point).
void updateLevelStep();

// A new random pair of tints for a new level.
void rollNewTints();

// The tint pair for three random draws (red, green, blue). False, with the tints
// untouched, when the draws give no direction: all zero, or equal after
// normalisation to the grey level.
bool tintsFromDraws(float red, float green, float blue, Rgb& tintA, Rgb& tintB);
