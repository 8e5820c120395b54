// The building blocks the sound effects are made of: struck glass modes and
// gliding FM tones, added into a buffer of doubles at 48 kHz. Everything here
// is additions, multiplications and divisions (floor aside, which is exact), so
// every build computes the same bits, as the textures do; libm's sin and exp
// may differ from one version or build to the next.
#pragma once

#include <vector>

constexpr int SOUND_RATE = 48000;

// sin(2π × turns).
double synthSine(double turns);
// e to the x.
double synthExp(double x);
// The frequency ratio of a number of equal-tempered semitones, 2^(steps / 12).
double semitoneRatio(double steps);

// Samples in that many seconds at SOUND_RATE, truncated.
int soundSamples(double seconds);

// One mode of a struck body: its frequency as a multiple of the note's, its
// loudness, and the seconds it takes to fall by e.
struct GlassMode {
    double ratio;
    double amplitude;
    double decay;
};

// A struck note: every mode of `modes` on the fundamental `hz`, each a sine
// from phase zero falling exponentially, scaled by `gain` and added into `out`
// from `startSeconds` until it is inaudible or the buffer ends. Modes near or
// above the Nyquist frequency are left out rather than aliased.
void addModes(std::vector<double>& out, double startSeconds, double hz, const GlassMode* modes, int count, double gain);

template <int N>
void addStrike(std::vector<double>& out, double startSeconds, double hz, const GlassMode (&modes)[N], double gain)
{
    addModes(out, startSeconds, hz, modes, N, gain);
}

// A single mode, as one of a struck note.
void addMode(std::vector<double>& out, double startSeconds, double hz, double amplitude, double decay);

// A two-operator FM tone: the carrier glides by `glideSemitones` over
// `glideSeconds` (then holds), the modulator follows at `ratio` times the
// carrier with an index that falls by e every `indexDecay` seconds, and the
// whole tone falls by e every `decay` seconds. It starts at phase zero, so at
// silence.
struct FmTone {
    double startSeconds;
    double hz;
    double glideSemitones;
    double glideSeconds;
    double ratio;
    double index;
    double indexDecay;
    double amplitude;
    double decay;
};
void addFmTone(std::vector<double>& out, const FmTone& tone);

// The finished effect: faded in over its first millisecond and out over its
// last `fadeOutSeconds` so it starts and ends at exactly zero (no click at
// either end), scaled so its largest magnitude is `peak`, as floats.
std::vector<float> finishEffect(std::vector<double> mix, double fadeOutSeconds, double peak);
