#include "audio/sound_synthesis.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double LN2 = 0.69314718055994530942;
// A mode is no longer worth computing once it has fallen this far (-100 dB).
constexpr double INAUDIBLE = 1e-5;
// Above this a mode would fold back below the Nyquist frequency as a false note.
constexpr double HIGHEST_HZ = 0.45 * SOUND_RATE;

// sin x for |x| ≤ π/2: its Taylor series to x^17, whose error there stays
// below 1e-15.
double sinePolynomial(double x)
{
    const double x2 = x * x;
    double sum = 1.0 / 355687428096000.0;  // 1/17!
    sum = sum * x2 - 1.0 / 1307674368000.0;
    sum = sum * x2 + 1.0 / 6227020800.0;
    sum = sum * x2 - 1.0 / 39916800.0;
    sum = sum * x2 + 1.0 / 362880.0;
    sum = sum * x2 - 1.0 / 5040.0;
    sum = sum * x2 + 1.0 / 120.0;
    sum = sum * x2 - 1.0 / 6.0;
    sum = sum * x2 + 1.0;
    return sum * x;
}

// Sine and cosine of one step of `turns` for a rotating phasor.
void stepRotation(double turns, double& cosine, double& sine)
{
    cosine = synthSine(turns + 0.25);
    sine = synthSine(turns);
}

}  // namespace

double synthSine(double turns)
{
    // To about [-1/2, 1/2] turns (truncation, exact and cheaper than a call to
    // floor), then folded onto [-1/4, 1/4] where the series is good.
    double t = turns - static_cast<double>(static_cast<long long>(turns));
    if (t > 0.5) t -= 1.0;
    if (t < -0.5) t += 1.0;
    if (t > 0.25) t = 0.5 - t;
    if (t < -0.25) t = -0.5 - t;
    return sinePolynomial(2.0 * PI * t);
}

double synthExp(double x)
{
    // e^x = 2^k × e^r with |r| ≤ ln 2 / 2; the series for e^r to r^14.
    const double k = std::floor(x / LN2 + 0.5);
    const double r = x - k * LN2;
    double sum = 1.0;
    for (int n = 14; n >= 1; --n) sum = 1.0 + sum * r / n;
    return std::ldexp(sum, static_cast<int>(k));
}

double semitoneRatio(double steps)
{
    return synthExp(steps / 12.0 * LN2);
}

int soundSamples(double seconds)
{
    return static_cast<int>(seconds * SOUND_RATE);
}

void addModes(std::vector<double>& out, double startSeconds, double hz, const GlassMode* modes, int count, double gain)
{
    // Each mode is a phasor turned by a fixed angle and shrunk by a fixed factor
    // every sample, both folded into one complex multiplication: four
    // multiplications a sample instead of a sine and an exponential. All modes
    // advance together, sample by sample, so their independent chains overlap
    // in the processor instead of each waiting on its own last result.
    constexpr int MOST = 16;
    double turnCos[MOST], turnSin[MOST], re[MOST], im[MOST], quiet[MOST];
    int live = 0;
    for (int k = 0; k < count && live < MOST; ++k) {
        const double modeHz = hz * modes[k].ratio;
        const double amplitude = modes[k].amplitude * gain;
        if (modeHz <= 0.0 || modeHz >= HIGHEST_HZ || amplitude == 0.0) continue;
        const double shrink = synthExp(-1.0 / (modes[k].decay * SOUND_RATE));
        stepRotation(modeHz / SOUND_RATE, turnCos[live], turnSin[live]);
        turnCos[live] *= shrink;
        turnSin[live] *= shrink;
        re[live] = amplitude;
        im[live] = 0.0;
        quiet[live] = INAUDIBLE * INAUDIBLE * amplitude * amplitude;
        ++live;
    }
    constexpr int CHECK_EVERY = 256;
    const int end = static_cast<int>(out.size());
    for (int block = soundSamples(startSeconds); block < end && live > 0; block += CHECK_EVERY) {
        const int blockEnd = block + CHECK_EVERY < end ? block + CHECK_EVERY : end;
        for (int i = block; i < blockEnd; ++i) {
            double sum = 0.0;
            for (int k = 0; k < live; ++k) {
                sum += im[k];
                const double nextRe = re[k] * turnCos[k] - im[k] * turnSin[k];
                im[k] = re[k] * turnSin[k] + im[k] * turnCos[k];
                re[k] = nextRe;
            }
            out[i] += sum;
        }
        // A mode that has faded out is dropped: the last in its place.
        for (int k = 0; k < live;) {
            if (re[k] * re[k] + im[k] * im[k] < quiet[k]) {
                --live;
                turnCos[k] = turnCos[live];
                turnSin[k] = turnSin[live];
                re[k] = re[live];
                im[k] = im[live];
                quiet[k] = quiet[live];
            } else {
                ++k;
            }
        }
    }
}

void addMode(std::vector<double>& out, double startSeconds, double hz, double amplitude, double decay)
{
    const GlassMode mode = {1.0, amplitude, decay};
    addModes(out, startSeconds, hz, &mode, 1, 1.0);
}

void addFmTone(std::vector<double>& out, const FmTone& tone)
{
    const int start = soundSamples(tone.startSeconds);
    const int glideEnd = start + soundSamples(tone.glideSeconds);
    const double glideStep =
        tone.glideSeconds > 0.0 ? semitoneRatio(tone.glideSemitones / (tone.glideSeconds * SOUND_RATE)) : 1.0;
    const double shrink = synthExp(-1.0 / (tone.decay * SOUND_RATE));
    const double indexShrink = synthExp(-1.0 / (tone.indexDecay * SOUND_RATE));
    double hz = tone.hz, amplitude = tone.amplitude, index = tone.index;
    double carrier = 0.0, modulator = 0.0;  // phases in turns
    const int end = static_cast<int>(out.size());
    for (int i = start; i < end && amplitude > INAUDIBLE * tone.amplitude; ++i) {
        out[i] += amplitude * synthSine(carrier + index * synthSine(modulator));
        carrier += hz / SOUND_RATE;
        modulator += hz * tone.ratio / SOUND_RATE;
        // Kept below one turn so the phases lose no precision over a long tone;
        // a step is always less than a turn.
        if (carrier >= 1.0) carrier -= 1.0;
        if (modulator >= 1.0) modulator -= 1.0;
        if (i < glideEnd) hz *= glideStep;
        amplitude *= shrink;
        index *= indexShrink;
    }
}

std::vector<float> finishEffect(std::vector<double> shaped, double fadeOutSeconds, double peak)
{
    const int length = static_cast<int>(shaped.size());
    const int fadeIn = std::min(soundSamples(0.001), length / 2);
    const int fadeOut = std::min(soundSamples(fadeOutSeconds), length / 2);
    // Raised-sine ramps: zero at the very first and last sample, and no corner
    // where they meet the sound.
    for (int i = 0; i < fadeIn; ++i) {
        const double s = synthSine(0.25 * i / fadeIn);
        shaped[i] *= s * s;
    }
    for (int i = 0; i < fadeOut; ++i) {
        const double s = synthSine(0.25 * i / fadeOut);
        shaped[length - 1 - i] *= s * s;
    }
    double largest = 0.0;
    for (double v : shaped) largest = std::max(largest, std::fabs(v));
    const double scale = largest > 0.0 ? peak / largest : 0.0;
    std::vector<float> samples(shaped.size());
    for (int i = 0; i < length; ++i) samples[i] = static_cast<float>(shaped[i] * scale);
    return samples;
}
