// The game's sound. Sound lies beside the rules: nothing here reads or changes
// the game's state, and the frames are the same with sound on, muted or absent.
#pragma once

// Muting silences every effect at once; M toggles it and --mute starts muted.
// The window's title says so while it lasts.
void SetSoundMuted(bool muted);
bool SoundMuted();

// Opens the default sound device on a subsystem of its own, apart from the
// video, and plays the effects of the sound bank (generateSoundEffects comes
// first) as the game reports them. No device, one that cannot be opened or one
// lost later is no failure: the game plays on silently after one line
// "varnocle: playing without sound: <cause>" on stderr.
void OpenSound();

// Stops the device and its thread. Runs at exit too, so the thread never
// outlives what it plays from.
void CloseSound();

// True while a device is open and not lost.
bool SoundPlaying();
