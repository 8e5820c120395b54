// Levels, scores and the HUD text.
#pragma once

// Target growth and background zoom easing (unpaused frames).
void updateLevelGrowth();

// The level label and the score, drawn on the window.
void drawScoreText();

// Level-up (third player point or the A key) and game reset (third computer point).
void updateLevelStep();

// A new random pair of tints for a new level.
void rollNewTints();
