// What the game's steps report should be heard (and, for a player on a
// controller, felt). The rules only note it: nothing here returns anything the
// game reads, so the game runs the same with sound on, muted or absent, rumble
// or none. The program hands the notes on to the sound after each frame.
#pragma once

#include <cstdint>

enum SoundEffect : std::uint8_t {
    SOUND_PLAYER_HIT,
    SOUND_BOOSTED_HIT,  // the player's hit with the left button held
    SOUND_CPU_HIT,
    SOUND_WALL_BOUNCE,
    SOUND_SERVE,
    SOUND_POINT_WON,
    SOUND_POINT_LOST,
    SOUND_LEVEL_UP,
    SOUND_GAME_RESET,  // back to level 0
    SOUND_LIGHTNING,   // lightning gathering on the target
    SOUND_BONUS,       // the bonus marker collected
    SOUND_EFFECT_COUNT
};

// One effect as the rules reported it.
struct SoundCue {
    std::uint8_t effect;     // a SoundEffect
    std::uint8_t pitchStep;  // for the effects that climb
    std::int8_t pan;         // -127 full left .. 127 full right
};

// Cues kept between two takes: a frame reports a handful at most; more are
// dropped, as a full sound queue drops them.
constexpr int SOUND_CUES_KEPT = 16;

// An effect heard from where it happened: x in the frame's pixels places it
// between left and right. pitchStep picks the note of the effects that climb.
void playSound(SoundEffect effect, float x, int pitchStep = 0);

// The cues reported since the last take, oldest first, into out (room for
// SOUND_CUES_KEPT); returns how many.
int takeSoundCues(SoundCue* out);
