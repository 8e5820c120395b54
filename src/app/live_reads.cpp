// The live answers behind the rules' taped reads: the platform's own queries.
#include "game/live_reads.h"

#include "app/pause_menu.h"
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

// What the pause menu takes (a click, a controller's A) is never the game's boost.
bool liveMouseButtonDown(int button)
{
    const bool down = MouseButtonDown(button);
    // Asked even when up: that is how the menu learns the button was let go.
    const bool kept = pauseMenuKeepsButton(button, down);
    return down && !kept;
}
