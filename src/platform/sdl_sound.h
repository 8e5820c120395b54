// Inside the platform layer only: what the event loop tells the sound device.
#pragma once

#include <cstdint>

// An audio device went away (SDL_AUDIODEVICEREMOVED); the game's own output
// device means playing on without sound.
void soundDeviceRemoved(std::uint32_t device, bool capture);
