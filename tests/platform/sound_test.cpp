// The sound device as the platform keeps it: a device lost in mid-game is one
// line and a silent game, a missing driver one line and no device, and the
// mute shows in the window's title.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "audio/sound_effects.h"
#include "audio/sound_output.h"
#include "platform/input.h"
#include "platform/sdl_window.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "support/gl_test.h"

namespace {

using SoundDeviceTest = GLTest;

void pushDeviceRemoved(Uint32 device, bool capture)
{
    SDL_Event event{};
    event.type = SDL_AUDIODEVICEREMOVED;
    event.adevice.which = device;
    event.adevice.iscapture = capture ? 1 : 0;
    SDL_PushEvent(&event);
}

TEST_F(SoundDeviceTest, ALostDeviceLeavesOneLineAndTheGameSilent)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    generateSoundEffects();
    startSound();
    ASSERT_TRUE(SoundPlaying());

    ::testing::internal::CaptureStderr();
    // Whichever id SDL gave the device: a lost microphone is none of the
    // game's business, the lost output is, and only once.
    for (Uint32 id = 1; id <= 8; ++id) pushDeviceRemoved(id, true);
    PumpInputEvents();
    EXPECT_TRUE(SoundPlaying());
    for (int round = 0; round < 2; ++round) {
        for (Uint32 id = 1; id <= 8; ++id) pushDeviceRemoved(id, false);
        PumpInputEvents();
    }
    EXPECT_FALSE(SoundPlaying());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "varnocle: playing without sound: the sound device was lost\n");
    CloseSound();
}

// The driver's name is the environment's, and SDL repeats it in its reason:
// neither may forge a line of the game's or reach the terminal as a control.
TEST_F(SoundDeviceTest, AMissingDriverIsOneLineAndNoDevice)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver\nvarnocle: fake line\x1b[31mred", 1);
    ::testing::internal::CaptureStderr();
    startSound();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(SoundPlaying());
    EXPECT_EQ(said.rfind("varnocle: playing without sound: the audio driver "
                         "'no-such-driver\\nvarnocle: fake line\\x1B[31mred' that SDL_AUDIODRIVER asks for",
                         0),
              0u)
        << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    for (const char c : said.substr(0, said.size() - 1)) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << said;
    CloseSound();  // harmless without a device
}

TEST_F(SoundDeviceTest, MuteShowsInTheWindowTitle)
{
    SetAppTitle("Varnocle");
    setSoundMuted(true);
    EXPECT_TRUE(soundMuted());
    EXPECT_STREQ(SDL_GetWindowTitle(platformWindow()), "Varnocle (muted)");
    setSoundMuted(false);
    EXPECT_FALSE(soundMuted());
    EXPECT_STREQ(SDL_GetWindowTitle(platformWindow()), "Varnocle");
}

}  // namespace
