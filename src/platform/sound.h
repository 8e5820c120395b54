// The sound device. What it plays is the mixer's (audio/sound_output.h): the
// device only asks for samples.
#pragma once

#include <cstdint>

// Fills `frames` stereo frames, left then right, of 16-bit samples at 48 kHz,
// on the device's own thread.
using SoundFill = void (*)(std::int16_t* out, int frames);

// Opens the default sound device on a subsystem of its own, apart from the
// video, and has `fill` fill its buffers from then on. No device, one that cannot be opened or one
// lost later is no failure: the game plays on silently after one line
// "varnocle: playing without sound: <cause>" on stderr.
void OpenSound(SoundFill fill);

// Stops the device and its thread. Runs at exit too, so the thread never
// outlives what it plays from.
void CloseSound();

// True while a device is open and not lost.
bool SoundPlaying();
