// The game's sound effects, computed at start-up like the textures: no sample
// files, and the same bits on every run and every build. Mono, 48 kHz floats.
#pragma once

#include <cstdint>
#include <vector>

#include "game/sound_cues.h"

// The player's hits climb a pentatonic scale with the rally; the other effects
// have one pitch.
constexpr int SOUND_PITCH_STEPS = 8;

// How many pitch steps the effect has (1 or SOUND_PITCH_STEPS).
int soundPitchSteps(SoundEffect effect);

// The samples of one effect at one pitch step, computed afresh.
std::vector<float> computeSoundEffect(SoundEffect effect, int pitchStep);

// Computes every effect at every pitch step into the bank below. Uses no
// random numbers and no clock.
void generateSoundEffects();

// The effect from the bank; a pitch step beyond the effect's last is its last.
// Empty before generateSoundEffects.
const std::vector<float>& soundClip(SoundEffect effect, int pitchStep);
