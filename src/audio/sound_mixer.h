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

// Fills `frames` stereo frames, left then right, of 16-bit samples: first
// starts the effects waiting in the queue, then mixes everything playing,
// placed by each event's pan. The sum passes a limiter and a soft knee, so
// however many effects overlap no sample ever reaches full scale.
void mixSound(std::int16_t* out, int frames);
