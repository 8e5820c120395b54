#include "audio/sound_output.h"

#include <algorithm>

#include "audio/sound_mixer.h"
#include "platform/sound.h"
#include "platform/window.h"

namespace {
bool muted = false;
int volumeStep = VOLUME_FULL;
}  // namespace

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

void setSoundVolume(int step)
{
    volumeStep = std::clamp(step, 0, VOLUME_FULL);
    setMixerVolume(volumeStep);
}

int soundVolume()
{
    return volumeStep;
}
