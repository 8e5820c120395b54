#include "app/sound_cues.h"

#include <algorithm>
#include <cstdint>

#include "app/game_state.h"
#include "platform/input.h"
#include "platform/sound_queue.h"

namespace {
// Nothing is placed hard at one side: three quarters of the way at the edges
// still says where, and is kinder on headphones.
constexpr float STEREO_WIDTH = 0.75f;
}  // namespace

void playSound(SoundEffect effect, float x, int pitchStep)
{
    float across = 2.0f * x / static_cast<float>(game.screenWidth) - 1.0f;
    // Written so that a place that is not a number lands at an edge too.
    if (!(across > -1.0f)) across = -1.0f;
    if (!(across < 1.0f)) across = 1.0f;
    const SoundEvent event = {effect, static_cast<std::uint8_t>(std::clamp(pitchStep, 0, 255)),
                              static_cast<std::int8_t>(across * STEREO_WIDTH * 127.0f)};
    // Full means the device has stopped taking events (or there is none): the
    // sound is dropped, the frame goes on.
    pushSoundEvent(event);

    // Two events are felt too, in the hands of a player on a controller: a
    // short, light tap for the hard return, a longer, deeper one for the lost
    // point. Short enough never to run into the next.
    if (effect == SOUND_BOOSTED_HIT) RumbleController(20, 35, 80);
    if (effect == SOUND_POINT_LOST) RumbleController(40, 20, 160);
}
