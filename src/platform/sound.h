// The game's sound. Sound lies beside the rules: nothing here reads or changes
// the game's state, and the frames are the same with sound on, muted or absent.
#pragma once

// Muting silences every effect at once; M toggles it and --mute starts muted.
void SetSoundMuted(bool muted);
bool SoundMuted();
