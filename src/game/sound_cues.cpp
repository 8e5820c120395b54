#include "game/sound_cues.h"

#include <algorithm>

#include "game/game_state.h"

namespace {
// Nothing is placed hard at one side: three quarters of the way at the edges
// still says where, and is kinder on headphones.
constexpr float STEREO_WIDTH = 0.75f;

SoundCue pending[SOUND_CUES_KEPT];
int pendingCount = 0;
}  // namespace

void playSound(SoundEffect effect, float x, int pitchStep)
{
    float across = 2.0f * x / static_cast<float>(game.screenWidth) - 1.0f;
    // Written so that a place that is not a number lands at an edge too.
    if (!(across > -1.0f)) across = -1.0f;
    if (!(across < 1.0f)) across = 1.0f;
    if (pendingCount == SOUND_CUES_KEPT) return;
    pending[pendingCount++] = {effect, static_cast<std::uint8_t>(std::clamp(pitchStep, 0, 255)),
                               static_cast<std::int8_t>(across * STEREO_WIDTH * 127.0f)};
}

int takeSoundCues(SoundCue* out)
{
    const int count = pendingCount;
    std::copy(pending, pending + count, out);
    pendingCount = 0;
    return count;
}
