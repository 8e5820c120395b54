// The game's sound events on their way from the frame loop to the sound
// device's thread: a fixed ring with one writer and one reader that neither
// ever waits on, nor locks against, the other.
#pragma once

#include <cstdint>

#include "game/sound_cues.h"

// An effect as the rules reported it.
using SoundEvent = SoundCue;

// Events the ring holds at once: a frame reports a handful at most, and the
// device takes them every few milliseconds.
constexpr int SOUND_QUEUE_SIZE = 64;

// The frame loop's side. A full ring drops the event and says so with false:
// better a lost sound than a late frame.
bool pushSoundEvent(SoundEvent event);

// The sound device's side (or a test standing in for it): the oldest event, or
// false when there is none.
bool popSoundEvent(SoundEvent& event);
