#include "platform/sound.h"

namespace {
bool muted = false;
}

void SetSoundMuted(bool on)
{
    muted = on;
}

bool SoundMuted()
{
    return muted;
}
