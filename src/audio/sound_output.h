// The game's sound as the player hears it: the effects mixed on the sound
// device, and the mute. Sound lies beside the rules: nothing here reads or
// changes the game's state, and the frames are the same with sound on, muted
// or absent.
#pragma once

// Opens the sound device (platform/sound.h) with the mixer behind it, playing
// the effects of the sound bank (generateSoundEffects comes first) as the game
// reports them. No device is no failure: the game plays on silently.
void startSound();

// Muting silences every effect at once; M toggles it and --mute starts muted.
// The window's title says so while it lasts.
void setSoundMuted(bool muted);
bool soundMuted();
