#include "platform/sound.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/first_line.h"
#include "core/quoted.h"
#include "platform/sdl_sound.h"
#include "platform/sdl_window.h"
#include "platform/stderr_capture.h"

namespace {

// 48 kHz, the rate the effects are made at, so no device converts them on the
// way. 512 frames is 10.7 ms a buffer: an effect starts within one buffer of
// the frame that reported it and is heard about one more later, some 21 ms in
// all, while a busy machine still has a whole buffer's time to mix the next.
constexpr int RATE = 48000;
constexpr int BUFFER_FRAMES = 512;

SoundFill fill = nullptr;
SDL_AudioDeviceID device = 0;
// Set by the frame loop when the device is gone; the callback then stops mixing
// for output that nobody hears.
std::atomic<bool> deviceLost{false};
bool exitHookSet = false;

void SDLCALL fillSoundBuffer(void*, Uint8* stream, int bytes)
{
    const int frames = bytes / static_cast<int>(2 * sizeof(std::int16_t));
    if (deviceLost.load(std::memory_order_relaxed)) {
        std::memset(stream, 0, static_cast<std::size_t>(bytes));
        return;
    }
    fill(reinterpret_cast<std::int16_t*>(stream), frames);
}

void playWithoutSound(const std::string& cause)
{
    // The cause may hold what SDL or a driver said, and SDL_AUDIODRIVER's value
    // within it: one line still, and nothing a terminal would act on.
    std::fprintf(stderr, "varnocle: playing without sound: %s\n", printableLine(cause).c_str());
    std::fflush(stderr);
}

// The driver's own words, where it left any, else SDL's.
std::string reasonFrom(const std::string& said)
{
    const std::string line = FirstLine(said);
    return line.empty() ? std::string(SDL_GetError()) : line;
}

void closeSoundAtExit()
{
    CloseSound();
}

}  // namespace

bool SoundPlaying()
{
    return device != 0 && !deviceLost.load(std::memory_order_relaxed);
}

void OpenSound(SoundFill filler)
{
    if (device != 0) return;
    fill = filler;
    // How the desktop's sound settings name and file the game's stream.
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Varnocle");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Game sound");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "game");

    // Sound drivers that find no device print their complaints (ALSA several
    // lines of them); the player gets the game's one line instead.
    BeginStderrCapture();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        const std::string reason = reasonFrom(EndStderrCapture());
        const char* forced = std::getenv("SDL_AUDIODRIVER");
        if (forced != nullptr && forced[0] != '\0')
            playWithoutSound("the audio driver " + printableQuoted(forced) +
                             " that SDL_AUDIODRIVER asks for does not start (" + reason + ")");
        else
            playWithoutSound(reason);
        return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = RATE;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = BUFFER_FRAMES;
    wanted.callback = fillSoundBuffer;
    SDL_AudioSpec obtained{};
    // No changes allowed: where the device differs, SDL converts, and the mixer
    // always sees the format it was made for.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    const std::string said = EndStderrCapture();
    if (device == 0) {
        // SDL's reason names its driver; the driver's own first words are the
        // fallback.
        std::string reason = SDL_GetError();
        if (reason.empty()) reason = reasonFrom(said);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        playWithoutSound("cannot open a sound device (" + reason + ")");
        return;
    }
    deviceLost.store(false, std::memory_order_relaxed);
    if (!exitHookSet) {
        // Also when the game ends through FatalError's exit: the device's
        // thread must stop before the sound bank is freed.
        std::atexit(closeSoundAtExit);
        exitHookSet = true;
    }
    SDL_PauseAudioDevice(device, 0);
}

void CloseSound()
{
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void soundDeviceRemoved(std::uint32_t removed, bool capture)
{
    if (capture || device == 0 || removed != device || deviceLost.load(std::memory_order_relaxed)) return;
    // Closing would wait for the device's thread; it is left to run on silent
    // until the game ends, and the game goes on without a word more.
    deviceLost.store(true, std::memory_order_relaxed);
    playWithoutSound("the sound device was lost");
}
