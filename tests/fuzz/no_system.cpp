// The game's reads of the player, the window and the clock, answered with
// nothing: the harnesses read files and play no game.
#include "game/live_reads.h"

std::int32_t liveMilliseconds()
{
    return 0;
}

int liveKeyHit(int)
{
    return 0;
}

bool liveTerminateRequested()
{
    return false;
}

bool liveWindowOutOfPlay()
{
    return false;
}

int liveMouseY()
{
    return 0;
}

bool liveMouseButtonDown(int)
{
    return false;
}
