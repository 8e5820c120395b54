// Mixes the effects the game reports into the sound device's stereo stream.
// Plain code that runs on the device's thread (or in a test, on any one
// thread): it takes the game's events from the sound queue, never waits,
// never locks and never allocates.
#pragma once

#include <cstdint>

// Effects that can sound at once; a new one beyond that replaces the one
// closest to its end.
constexpr int MIXER_VOICES = 16;
// Samples over which a mute or an unmute fades (10 ms at 48 kHz): at once to
// the ear, but no click.
constexpr int MIXER_MUTE_FADE = 480;
// The level the limiter holds the sum to, as a share of full scale. Single
// effects and the usual overlaps stay below it and pass unchanged.
constexpr float MIXER_LIMIT = 0.7f;

// Forgets every playing effect, the limiter's state and the mute fade. Only
// while no device is playing.
void resetMixer();

// Fades the output to silence and drops every event met meanwhile; false fades
// back in (for the next effects: those cut by the mute do not come back).
// Safe from any thread.
void setMixerMuted(bool muted);

// The volume's steps: 0 is silence, VOLUME_STEPS - 1 the full level the
// effects are made at.
constexpr int VOLUME_STEPS = 11;
constexpr int VOLUME_FULL = VOLUME_STEPS - 1;
// Each step down is this many decibels quieter. Loudness goes by ratios, not
// differences: equal steps in decibels sound equally far apart, where equal
// steps of the gain would crowd the audible change into the lowest few. 4 dB
// is a change every ear hears at once, and nine of them (step 1, 36 dB down)
// are still clearly audible in a quiet room: the whole row is usable.
constexpr float VOLUME_STEP_DECIBELS = 4.0f;

// The gain of a step, 0 to VOLUME_FULL (others are held to that range): 0 for
// step 0, exactly 1 for the full step, and VOLUME_STEP_DECIBELS less for each
// step between.
float volumeGain(int step);

// Sets the volume; a change glides over MIXER_MUTE_FADE samples, without a
// click. Safe from any thread.
void setMixerVolume(int step);

// Fills `frames` stereo frames, left then right, of 16-bit samples: first
// starts the effects waiting in the queue, then mixes everything playing,
// placed by each event's pan. The sum passes a limiter and a soft knee, so
// however many effects overlap no sample ever reaches full scale; the volume
// scales what comes out of them, so the effects and the limiter sound the same
// at every step, only quieter. At the full step the output is the same, to the
// bit, as with no volume at all; at step 0, as muted, it is exact silence.
void mixSound(std::int16_t* out, int frames);
