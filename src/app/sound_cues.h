// The one call through which the game's steps report what should be heard
// (and, for a player on a controller, felt). It only hands the event on: it
// returns nothing and changes nothing the game reads, so the game runs the
// same with sound on, muted or absent, rumble or none.
#pragma once

#include "assets/sound_effects.h"

// An effect heard from where it happened: x in the frame's pixels places it
// between left and right. pitchStep picks the note of the effects that climb.
void playSound(SoundEffect effect, float x, int pitchStep = 0);
