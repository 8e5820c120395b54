#include "support/soak_player.h"

#include <algorithm>
#include <cmath>

#include "game/game_state.h"
#include "support/input_events.h"

Mood moodAt(int frame)
{
    const int minute = (frame % FRAMES_PER_ROUND) / 3600;
    return minute < 3 ? Mood::Casual : minute < 7 ? Mood::Climbing : Mood::Marathon;
}

void playSoakFrame(SoakPlayer& player, int frame)
{
    const Mood mood = moodAt(frame);
    // Follows the ball most of the time; when casual, wanders off for a while
    // now and then (with the button held the pointer may leave the window).
    if (mood != Mood::Casual) {
        player.tracking = true;
    } else if (player.chance(player.script) < 0.004) {
        player.tracking = !player.tracking;
    }
    if (player.tracking) {
        // Aims at where the ball will be, so that even a very fast ball meets the paddle.
        const float aim = game.ballY + game.ballVY + game.ballGravity;
        const int jitter = mood == Mood::Marathon ? 0 : static_cast<int>(player.script() % 41) - 20;
        if (std::isfinite(aim)) player.mouseY = static_cast<int>(std::clamp(aim, -1000.0f, 2000.0f)) + jitter;
    } else {
        player.mouseY += static_cast<int>(player.script() % 61) - 30;
        player.mouseY = std::clamp(player.mouseY, player.buttonHeld ? -300 : 0, player.buttonHeld ? 1068 : 767);
    }
    pushMouseMotion(100, player.mouseY);
    if (player.chance(player.script) < 0.01 && (mood != Mood::Marathon || player.buttonHeld)) {
        player.buttonHeld = !player.buttonHeld;
        pushMouseButton(SDL_BUTTON_LEFT, player.buttonHeld);
    }
    if (player.chance(player.script) < (game.paused ? 0.02 : 0.002)) tapKey(SDLK_p);  // short pauses, now and then
    if (mood == Mood::Casual && player.chance(player.script) < 0.0015) tapKey(SDLK_a);
    if (mood == Mood::Climbing && player.chance(player.script) < 0.004) tapKey(SDLK_a);
    if (mood == Mood::Casual && player.chance(player.script) < 0.001) {
        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        player.buttonHeld = false;
    }
}

std::uint32_t soakClockAfter(std::uint32_t clock, int frame)
{
    return clock + (frame % 3 == 2 ? 16u : 17u);
}
