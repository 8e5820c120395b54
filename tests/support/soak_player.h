// The soak's scripted player, whose mood changes every few minutes of play:
// for the soak, and for the benchmark of what a minute of ordinary play costs
// a replay.
#pragma once

#include <cstdint>
#include <random>

// About fourteen minutes of play at 60 frames a second: each mood in turn.
inline constexpr int FRAMES_PER_ROUND = 50000;
// The soak's clock starts a minute before the 32-bit millisecond counter wraps
// to negative.
inline constexpr std::uint32_t SOAK_CLOCK_START = 0x7FFFFFFFu - 60000u;

// How the scripted player plays for a while.
enum class Mood {
    Casual,    // follows the ball but wanders off now and then, presses A and P at times: points both ways, resets
    Climbing,  // never misses and skips levels with A: the level climbs far
    Marathon,  // meets the ball dead centre and touches nothing else: long rallies, the target grows to its cap
};

Mood moodAt(int frame);

struct SoakPlayer {
    std::mt19937 script{4242};
    std::uniform_real_distribution<double> chance{0.0, 1.0};
    int mouseY = 384;
    bool buttonHeld = false;
    bool tracking = true;
};

// The player's input before the given frame, through SDL's event queue as the
// user's would come (see input_events.h): the pointer, the boost button, P
// and A now and then, and a window switch now and then.
void playSoakFrame(SoakPlayer& player, int frame);

// The clock after the given frame: 60 frames a second, 16 or 17 milliseconds a frame.
std::uint32_t soakClockAfter(std::uint32_t clock, int frame);
