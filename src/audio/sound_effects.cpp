#include "audio/sound_effects.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "audio/sound_synthesis.h"

namespace {

// Every note is tuned from E5 so the effects share one key (E major): a hit,
// the point chime after it and the level-up over both sound as one phrase.
constexpr double E5 = 659.2551138257398;

double note(double semitonesFromE5)
{
    return E5 * semitoneRatio(semitonesFromE5);
}

// The player's rally climbs the major pentatonic scale from E5, which has no
// interval that grates whichever two neighbouring hits overlap.
constexpr int RALLY_SCALE[SOUND_PITCH_STEPS] = {0, 2, 4, 7, 9, 12, 14, 16};

// A clear glass struck lightly: the modes of a free bar (inharmonic, hence
// glassy), with a twin of the fundamental 0.3 % sharp whose slow beat gives
// the shimmer of a real glass.
constexpr GlassMode CLEAR_GLASS[] = {
    {1.0, 1.0, 0.22}, {1.0032, 0.25, 0.18}, {2.756, 0.32, 0.10}, {5.404, 0.10, 0.05}, {8.933, 0.04, 0.025},
};
// Struck harder: brighter modes, a fifth that rings along and a soft body
// an octave down for weight.
constexpr GlassMode HARD_GLASS[] = {
    {1.0, 1.0, 0.26}, {1.0032, 0.3, 0.2},  {1.5, 0.4, 0.16},    {2.756, 0.5, 0.12},
    {4.0, 0.2, 0.05}, {5.404, 0.16, 0.05}, {8.933, 0.08, 0.03}, {0.5, 0.35, 0.08},
};
// A wine glass: rounder and shorter, for the computer's side.
constexpr GlassMode WINE_GLASS[] = {
    {1.0, 1.0, 0.18},
    {1.004, 0.2, 0.15},
    {2.32, 0.22, 0.08},
    {4.25, 0.07, 0.04},
};
// A thick glass knocked: barely a note, gone in a twentieth of a second.
constexpr GlassMode THICK_GLASS[] = {
    {1.0, 1.0, 0.05},
    {2.32, 0.2, 0.02},
    {3.9, 0.08, 0.01},
};
// A small bell: nearly harmonic partials, long enough to carry a phrase.
constexpr GlassMode BELL[] = {
    {1.0, 1.0, 0.45}, {1.002, 0.3, 0.4}, {2.0, 0.35, 0.3}, {3.01, 0.18, 0.18}, {4.17, 0.1, 0.1}, {5.43, 0.06, 0.06},
};
// The same bell muffled, for what goes wrong.
constexpr GlassMode DARK_BELL[] = {
    {1.0, 1.0, 0.35},
    {0.998, 0.35, 0.35},
    {2.0, 0.15, 0.2},
    {2.98, 0.06, 0.1},
};

std::vector<double> silence(double seconds)
{
    return std::vector<double>(static_cast<std::size_t>(soundSamples(seconds)), 0.0);
}

std::vector<float> playerHit(int step)
{
    std::vector<double> mix = silence(0.4);
    addStrike(mix, 0.0, note(RALLY_SCALE[step]), CLEAR_GLASS, 1.0);
    return finishEffect(std::move(mix), 0.05, 0.30);
}

std::vector<float> boostedHit(int step)
{
    std::vector<double> mix = silence(0.5);
    addStrike(mix, 0.0, note(RALLY_SCALE[step]), HARD_GLASS, 1.0);
    // A quick zing on top: the ball leaves half as fast again.
    addFmTone(mix, {0.0, note(RALLY_SCALE[step] + 12), 5.0, 0.08, 1.0, 0.7, 0.04, 0.25, 0.06});
    return finishEffect(std::move(mix), 0.06, 0.36);
}

std::vector<float> cpuHit()
{
    std::vector<double> mix = silence(0.35);
    addStrike(mix, 0.0, note(-5), WINE_GLASS, 1.0);  // B4
    return finishEffect(std::move(mix), 0.05, 0.26);
}

std::vector<float> wallBounce()
{
    std::vector<double> mix = silence(0.16);
    addStrike(mix, 0.0, note(-8), THICK_GLASS, 1.0);  // G#4
    return finishEffect(std::move(mix), 0.04, 0.14);
}

std::vector<float> serve()
{
    std::vector<double> mix = silence(0.5);
    // A breath rising a fifth as the ball sets off, then a bell on the fifth.
    addFmTone(mix, {0.0, note(0), 7.0, 0.12, 2.0, 1.2, 0.08, 1.0, 0.15});
    addStrike(mix, 0.1, note(7), BELL, 0.4);
    return finishEffect(std::move(mix), 0.08, 0.18);
}

std::vector<float> pointWon()
{
    std::vector<double> mix = silence(0.9);
    // Up the major chord.
    addStrike(mix, 0.00, note(12), BELL, 0.7);
    addStrike(mix, 0.07, note(16), BELL, 0.75);
    addStrike(mix, 0.14, note(19), BELL, 0.8);
    addStrike(mix, 0.21, note(24), BELL, 0.9);
    return finishEffect(std::move(mix), 0.15, 0.28);
}

std::vector<float> pointLost()
{
    std::vector<double> mix = silence(0.9);
    // Down the minor chord, muffled.
    addStrike(mix, 0.00, note(7), DARK_BELL, 1.0);
    addStrike(mix, 0.12, note(3), DARK_BELL, 0.9);
    addStrike(mix, 0.24, note(0), DARK_BELL, 1.0);
    return finishEffect(std::move(mix), 0.15, 0.22);
}

std::vector<float> levelUp()
{
    std::vector<double> mix = silence(1.3);
    addStrike(mix, 0.00, note(0), BELL, 0.6);
    addStrike(mix, 0.08, note(4), BELL, 0.65);
    addStrike(mix, 0.16, note(7), BELL, 0.7);
    addStrike(mix, 0.24, note(12), BELL, 0.75);
    // And the octave chord held over them.
    addStrike(mix, 0.34, note(12), BELL, 0.6);
    addStrike(mix, 0.34, note(19), BELL, 0.5);
    addStrike(mix, 0.34, note(24), BELL, 0.45);
    return finishEffect(std::move(mix), 0.25, 0.32);
}

std::vector<float> gameReset()
{
    std::vector<double> mix = silence(1.5);
    // A dark bell falling an octave, over a low one.
    addFmTone(mix, {0.0, note(0), -12.0, 0.7, 1.414, 1.5, 0.3, 1.0, 0.4});
    addStrike(mix, 0.0, note(-24), DARK_BELL, 0.6);
    return finishEffect(std::move(mix), 0.3, 0.28);
}

std::vector<float> lightning()
{
    // The lightning lasts 23 frames, about 0.38 s: a crackle of tiny glass
    // ticks that grows denser and louder over that time, over a thin rising whine.
    std::vector<double> mix = silence(0.6);
    std::uint32_t noise = 0x5EED1234u;  // its own sequence, never the game's generator
    const auto draw = [&noise] {
        noise = noise * 1664525u + 1013904223u;
        return static_cast<double>(noise >> 8) / 16777216.0;  // [0, 1)
    };
    constexpr int TICKS = 90;
    for (int i = 0; i < TICKS; ++i) {
        const double u = static_cast<double>(i) / TICKS;
        // Square-root spacing: ever closer together towards the end. (The
        // square root is exactly rounded everywhere, unlike sin and exp.)
        const double when = 0.38 * std::sqrt(u) + 0.004 * draw();
        const double hz = 2000.0 + 4000.0 * draw();
        addMode(mix, when, hz, 0.15 + 0.35 * u, 0.004 + 0.006 * draw());
    }
    addFmTone(mix, {0.0, 700.0, 12.0, 0.4, 1.5, 1.2, 1.0, 0.25, 0.3});
    return finishEffect(std::move(mix), 0.12, 0.20);
}

std::vector<float> bonus()
{
    std::vector<double> mix = silence(1.0);
    // A sparkle of high bells over a rising glide.
    addFmTone(mix, {0.0, note(7), 12.0, 0.25, 2.0, 1.0, 0.1, 0.5, 0.2});
    addStrike(mix, 0.00, note(12), BELL, 0.6);
    addStrike(mix, 0.04, note(19), BELL, 0.55);
    addStrike(mix, 0.08, note(24), BELL, 0.5);
    addStrike(mix, 0.12, note(28), BELL, 0.45);
    addStrike(mix, 0.16, note(31), BELL, 0.4);
    return finishEffect(std::move(mix), 0.2, 0.30);
}

std::vector<float> bank[SOUND_EFFECT_COUNT][SOUND_PITCH_STEPS];

int clampedStep(SoundEffect effect, int pitchStep)
{
    const int last = soundPitchSteps(effect) - 1;
    return pitchStep < 0 ? 0 : (pitchStep > last ? last : pitchStep);
}

}  // namespace

int soundPitchSteps(SoundEffect effect)
{
    return effect == SOUND_PLAYER_HIT || effect == SOUND_BOOSTED_HIT ? SOUND_PITCH_STEPS : 1;
}

std::vector<float> computeSoundEffect(SoundEffect effect, int pitchStep)
{
    const int step = clampedStep(effect, pitchStep);
    switch (effect) {
    case SOUND_PLAYER_HIT:
        return playerHit(step);
    case SOUND_BOOSTED_HIT:
        return boostedHit(step);
    case SOUND_CPU_HIT:
        return cpuHit();
    case SOUND_WALL_BOUNCE:
        return wallBounce();
    case SOUND_SERVE:
        return serve();
    case SOUND_POINT_WON:
        return pointWon();
    case SOUND_POINT_LOST:
        return pointLost();
    case SOUND_LEVEL_UP:
        return levelUp();
    case SOUND_GAME_RESET:
        return gameReset();
    case SOUND_LIGHTNING:
        return lightning();
    case SOUND_BONUS:
        return bonus();
    case SOUND_EFFECT_COUNT:
        break;
    }
    return {};
}

void generateSoundEffects()
{
    for (int effect = 0; effect < SOUND_EFFECT_COUNT; ++effect) {
        const auto id = static_cast<SoundEffect>(effect);
        for (int step = 0; step < soundPitchSteps(id); ++step) bank[effect][step] = computeSoundEffect(id, step);
    }
}

const std::vector<float>& soundClip(SoundEffect effect, int pitchStep)
{
    return bank[effect][clampedStep(effect, pitchStep)];
}
