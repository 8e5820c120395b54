#include "audio/sound_output.h"

#include "audio/sound_mixer.h"
#include "platform/sound.h"
#include "platform/window.h"

namespace {
bool muted = false;
}

void startSound()
{
    if (SoundPlaying()) return;
    // Nothing plays yet: the device starts once it is open.
    resetMixer();
    OpenSound(mixSound);
}

void setSoundMuted(bool on)
{
    muted = on;
    setMixerMuted(on);
    ShowMutedInTitle(on);
}

bool soundMuted()
{
    return muted;
}
