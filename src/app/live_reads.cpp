// The live answers behind the rules' taped reads: the platform's own queries.
#include "game/live_reads.h"

#include "platform/clock.h"
#include "platform/input.h"

std::int32_t liveMilliseconds()
{
    return Milliseconds();
}

int liveKeyHit(int key)
{
    return KeyHit(key);
}

bool liveTerminateRequested()
{
    return TerminateRequested();
}

bool liveWindowOutOfPlay()
{
    return WindowOutOfPlay();
}

int liveMouseY()
{
    return MouseY();
}

bool liveMouseButtonDown(int button)
{
    return MouseButtonDown(button);
}
