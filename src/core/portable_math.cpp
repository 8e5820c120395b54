#include "core/portable_math.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

// Everything here is +, -, * and / on doubles in a written order: the build
// forbids contracting them into fused multiply-adds, and x86-64 computes them in
// SSE2 registers on every system, so each step rounds the same everywhere. The
// tables are worked out by the compiler from the same steps.

namespace {

// A double-double: the unevaluated sum hi + lo, |lo| at most half an ulp of hi.
struct DoubleDouble {
    double hi, lo;
};

// a + b exactly, as the rounded sum and its error.
constexpr DoubleDouble twoSum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// The same when |a| >= |b|, in fewer steps.
constexpr DoubleDouble fastTwoSum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// A double cut by Veltkamp's method into two halves of 26 bits, whose products
// with another half are exact (no fused multiply-add to lean on).
struct Halves {
    double whole, high, low;
};

constexpr Halves halves(double a)
{
    constexpr double SPLITTER = 134217729.0;  // 2^27 + 1
    const double c = SPLITTER * a;
    const double high = c - (c - a);
    return {a, high, a - high};
}

// a * b exactly, as the rounded product and its error.
constexpr DoubleDouble twoProduct(Halves a, Halves b)
{
    const double p = a.whole * b.whole;
    return {p, ((a.high * b.high - p) + a.high * b.low + a.low * b.high) + a.low * b.low};
}

constexpr DoubleDouble twoProduct(double a, double b)
{
    return twoProduct(halves(a), halves(b));
}

constexpr DoubleDouble add(DoubleDouble a, DoubleDouble b)
{
    DoubleDouble s = twoSum(a.hi, b.hi);
    const DoubleDouble t = twoSum(a.lo, b.lo);
    s = fastTwoSum(s.hi, s.lo + t.hi);
    return fastTwoSum(s.hi, s.lo + t.lo);
}

// The sum of two that do not nearly cancel (the terms of a series), in fewer
// steps than add.
constexpr DoubleDouble addTerm(DoubleDouble a, DoubleDouble b)
{
    const DoubleDouble s = twoSum(a.hi, b.hi);
    return fastTwoSum(s.hi, s.lo + (a.lo + b.lo));
}

constexpr DoubleDouble negate(DoubleDouble a)
{
    return {-a.hi, -a.lo};
}

constexpr DoubleDouble mul(DoubleDouble a, DoubleDouble b)
{
    const DoubleDouble p = twoProduct(a.hi, b.hi);
    return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// One step of Horner's rule, c + w * sum, with w's halves cut once for all steps.
constexpr DoubleDouble hornerStep(DoubleDouble c, DoubleDouble w, Halves wHi, DoubleDouble sum)
{
    const DoubleDouble p = twoProduct(wHi, halves(sum.hi));
    return addTerm(c, fastTwoSum(p.hi, p.lo + (w.hi * sum.lo + w.lo * sum.hi)));
}

constexpr DoubleDouble mul(DoubleDouble a, double b)
{
    const DoubleDouble p = twoProduct(a.hi, b);
    return fastTwoSum(p.hi, p.lo + a.lo * b);
}

constexpr DoubleDouble div(DoubleDouble a, DoubleDouble b)
{
    const double q1 = a.hi / b.hi;
    DoubleDouble r = add(a, negate(mul(b, q1)));
    const double q2 = r.hi / b.hi;
    r = add(r, negate(mul(b, q2)));
    const double q3 = r.hi / b.hi;
    return add(fastTwoSum(q1, q2), {q3, 0.0});
}

constexpr DoubleDouble reciprocal(double n)
{
    return div({1.0, 0.0}, {n, 0.0});
}

// --- Constants, split so that the products the reductions need are exact ---

// ln 2 = LN2_1 + LN2_2 + LN2_3; LN2_1 has 42 bits, so e * LN2_1 is exact for any
// exponent e of a double.
constexpr double LN2_1 = 0x1.62e42fefa3800p-1;
constexpr double LN2_2 = 0x1.ef35793c76730p-45;
constexpr double LN2_3 = 0x1.f97b57a079a19p-103;
constexpr DoubleDouble LN2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};

// ln 2 / 256 in three parts; the first has 34 bits, so k * part is exact for
// every k that exp's range allows (|k| < 2^19).
constexpr double LN2_BY_256_1 = 0x1.62e42fef80000p-9;
constexpr double LN2_BY_256_2 = 0x1.1cf79abc9e3b4p-44;
constexpr double LN2_BY_256_3 = -0x1.9ff0342542fc3p-98;
constexpr double INVERSE_LN2_BY_256 = 0x1.71547652b82fep+8;

// pi / 2 in four parts; the first two have 33 bits each, so k times either is
// exact for |k| < 2^20.
constexpr double HALF_PI_1 = 0x1.921fb54400000p+0;
constexpr double HALF_PI_2 = 0x1.0b4611a600000p-34;
constexpr double HALF_PI_3 = 0x1.3198a2e037073p-69;
constexpr double HALF_PI_4 = 0x1.129024e088a68p-123;
constexpr double TWO_OVER_PI = 0x1.45f306dc9c883p-1;

constexpr double DEGREES_TO_RADIANS = 3.14159265358979323846 / 180.0;

// Added and taken away again, it rounds a double below 2^51 in size to the
// nearest integer, ties to even.
constexpr double ROUNDER = 0x1.8p52;

constexpr double nearestInteger(double x)
{
    return (x + ROUNDER) - ROUNDER;
}

// --- The tables, worked out at compile time by slow series in full precision ---

// e^x for |x| <= ln 2 by its Taylor series, every term in double-double.
constexpr DoubleDouble slowExp(DoubleDouble x)
{
    DoubleDouble sum = {1.0, 0.0};
    DoubleDouble term = {1.0, 0.0};
    for (int n = 1; n <= 30; ++n) {
        term = div(mul(term, x), {static_cast<double>(n), 0.0});
        sum = add(sum, term);
    }
    return sum;
}

// ln c for c in [1, 2] as 2 atanh((c - 1) / (c + 1)), every term in double-double.
constexpr DoubleDouble slowLog(double c)
{
    const DoubleDouble s = div(twoSum(c, -1.0), twoSum(c, 1.0));
    const DoubleDouble s2 = mul(s, s);
    DoubleDouble power = s;
    DoubleDouble sum = s;
    for (int k = 1; k <= 40; ++k) {
        power = mul(power, s2);
        sum = add(sum, div(power, {static_cast<double>(2 * k + 1), 0.0}));
    }
    return mul(sum, 2.0);
}

// 2^(j/256).
constexpr std::array<DoubleDouble, 256> EXP2_TABLE = [] {
    std::array<DoubleDouble, 256> table{};
    for (int j = 0; j < 256; ++j) table[j] = slowExp(mul(LN2, static_cast<double>(j) / 256.0));
    return table;
}();

// ln c_i for the centres c_i = 1 + (2i + 1) / 256 of 128 slices of [1, 2).
constexpr double logCentre(int i)
{
    return 1.0 + static_cast<double>(2 * i + 1) / 256.0;
}

constexpr std::array<DoubleDouble, 128> LOG_TABLE = [] {
    std::array<DoubleDouble, 128> table{};
    for (int i = 0; i < 128; ++i) table[i] = slowLog(logCentre(i));
    return table;
}();

// 1 / n! for the series below.
constexpr DoubleDouble inverseFactorial(int n)
{
    double f = 1.0;
    for (int i = 2; i <= n; ++i) f = f * i;  // exact up to 22!
    return reciprocal(f);
}

constexpr DoubleDouble ONE_THIRD = reciprocal(3.0);
constexpr DoubleDouble ONE_FIFTH = reciprocal(5.0);
constexpr DoubleDouble ONE_SIXTH = inverseFactorial(3);
constexpr DoubleDouble ONE_TWENTY_FOURTH = inverseFactorial(4);

// --- ln, exp ---

double powerOfTwo(int n)  // n in [-1022, 1023]
{
    return std::bit_cast<double>(static_cast<std::uint64_t>(n + 1023) << 52);
}

// ln a for a positive, finite a, to about 2^-104 in absolute terms.
DoubleDouble logOf(double a)
{
    std::uint64_t bits = std::bit_cast<std::uint64_t>(a);
    int exponent = static_cast<int>(bits >> 52) - 1023;
    if (exponent == -1023) {  // subnormal: make it normal first
        bits = std::bit_cast<std::uint64_t>(a * 0x1p54);
        exponent = static_cast<int>(bits >> 52) - 1023 - 54;
    }
    const int slice = static_cast<int>(bits >> 45) & 127;
    const double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);  // [1, 2)
    const double c = logCentre(slice);

    // ln(m / c) = 2 atanh(s), s = (m - c) / (m + c), |s| < 2^-9. m - c is exact.
    const DoubleDouble s = div({m - c, 0.0}, twoSum(m, c));
    const DoubleDouble w = mul(s, s);
    // 1 + w/3 + w^2/5 + ...: the terms from w^3 on are below 2^-56 and need no
    // more than double.
    const double tail = 1.0 / 7.0 + w.hi * (1.0 / 9.0 + w.hi * (1.0 / 11.0));
    const Halves wHi = halves(w.hi);
    DoubleDouble series = addTerm(ONE_FIFTH, {w.hi * tail, 0.0});
    series = hornerStep(ONE_THIRD, w, wHi, series);
    series = hornerStep({1.0, 0.0}, w, wHi, series);
    const DoubleDouble logRatio = mul(mul(s, series), 2.0);

    const double e = exponent;
    DoubleDouble sum = twoSum(e * LN2_1, LOG_TABLE[slice].hi);
    sum = add(sum, twoProduct(e, LN2_2));
    sum = add(sum, {LOG_TABLE[slice].lo, e * LN2_3});
    return add(sum, logRatio);
}

// e^z for a double-double z, rounded to double.
double expOf(DoubleDouble z)
{
    if (z.hi > 710.0) return std::numeric_limits<double>::infinity();
    if (z.hi < -746.0) return 0.0;
    // z = k ln2 / 256 + r, |r| <= ln2 / 512 (a little more from rounding).
    const double kd = nearestInteger(z.hi * INVERSE_LN2_BY_256);
    DoubleDouble r = twoSum(z.hi, -(kd * LN2_BY_256_1));
    r = add(r, negate(twoProduct(kd, LN2_BY_256_2)));
    r = add(r, {z.lo, -(kd * LN2_BY_256_3)});
    const int k = static_cast<int>(kd);

    // e^r = 1 + r + r^2/2 + ... ; from r^5 on the terms are below 2^-54 and
    // their sum needs no more than double.
    const double rh = r.hi;
    const double tail =
        1.0 / 120.0 + rh * (1.0 / 720.0 + rh * (1.0 / 5040.0 + rh * (1.0 / 40320.0 + rh * (1.0 / 362880.0))));
    const Halves rHi = halves(rh);
    DoubleDouble series = addTerm(ONE_TWENTY_FOURTH, {rh * tail, 0.0});
    series = hornerStep(ONE_SIXTH, r, rHi, series);
    series = hornerStep({0.5, 0.0}, r, rHi, series);
    series = hornerStep({1.0, 0.0}, r, rHi, series);
    series = hornerStep({1.0, 0.0}, r, rHi, series);
    const DoubleDouble result = mul(EXP2_TABLE[static_cast<std::size_t>(k & 255)], series);

    // Times 2^(k >> 8), in two steps so that neither factor leaves the range of
    // doubles; an overflow becomes infinity here.
    const int scale = k >> 8;  // floor(k / 256)
    const int half = scale / 2;
    return result.hi * powerOfTwo(half) * powerOfTwo(scale - half);
}

// 0 for a y that is no integer, 1 for an odd one, 2 for an even one.
int integerKind(double y)
{
    if (std::fabs(y) >= 0x1p53) return 2;  // every double this large is an even integer
    const auto whole = static_cast<std::int64_t>(y);
    if (static_cast<double>(whole) != y) return 0;
    return (whole & 1) != 0 ? 1 : 2;
}

// --- sine and cosine ---

struct Quadrant {
    DoubleDouble r;  // x - k pi/2, |r| <= pi/4 and a little
    int k;           // k mod 4
};

Quadrant reduceByHalfPi(double x)
{
    const double kd = nearestInteger(x * TWO_OVER_PI);
    // Both are multiples of x's last place and the difference is no larger than
    // x: exact. So is the next step, as a sum and its error.
    const double t = x - kd * HALF_PI_1;
    const DoubleDouble u = twoSum(t, -(kd * HALF_PI_2));
    const DoubleDouble p = twoProduct(kd, HALF_PI_3);
    const DoubleDouble v = twoSum(u.hi, -p.hi);
    const DoubleDouble r = fastTwoSum(v.hi, v.lo + ((u.lo - p.lo) - kd * HALF_PI_4));
    return {r, static_cast<int>(static_cast<std::int64_t>(kd) & 3)};
}

// Taylor series for |r| <= pi/4 + a little: the terms are kept in double-double
// while they exceed 2^-53 and summed in double after that, down to 2^-106.
constexpr int SINE_SERIES_EXACT = 8;  // r^(2k+1) / (2k+1)! for k < 8 in double-double
constexpr int SINE_SERIES_LAST = 14;
constexpr int COSINE_SERIES_EXACT = 9;
constexpr int COSINE_SERIES_LAST = 15;

constexpr std::array<DoubleDouble, SINE_SERIES_EXACT> SINE_COEFFICIENTS = [] {
    std::array<DoubleDouble, SINE_SERIES_EXACT> c{};
    for (int k = 0; k < SINE_SERIES_EXACT; ++k) {
        const DoubleDouble v = inverseFactorial(2 * k + 1);
        c[k] = k % 2 == 0 ? v : negate(v);
    }
    return c;
}();

constexpr std::array<DoubleDouble, COSINE_SERIES_EXACT> COSINE_COEFFICIENTS = [] {
    std::array<DoubleDouble, COSINE_SERIES_EXACT> c{};
    for (int k = 0; k < COSINE_SERIES_EXACT; ++k) {
        const DoubleDouble v = inverseFactorial(2 * k);
        c[k] = k % 2 == 0 ? v : negate(v);
    }
    return c;
}();

// The small tail terms, alternating in sign, as plain doubles: (-1)^k / (2k + odd)!
// for k = first .. last, from the last one down, as Horner's rule takes them.
template <int FIRST, int LAST>
constexpr std::array<double, LAST - FIRST + 1> tailCoefficients(int odd)
{
    std::array<double, LAST - FIRST + 1> c{};
    for (int k = LAST; k >= FIRST; --k) {
        const double v = inverseFactorial(2 * k + odd).hi;
        c[static_cast<std::size_t>(LAST - k)] = k % 2 == 0 ? v : -v;
    }
    return c;
}

constexpr auto SINE_TAIL = tailCoefficients<SINE_SERIES_EXACT, SINE_SERIES_LAST>(1);
constexpr auto COSINE_TAIL = tailCoefficients<COSINE_SERIES_EXACT, COSINE_SERIES_LAST>(0);

template <std::size_t N>
double evaluateTail(double w, const std::array<double, N>& c)
{
    double sum = c[0];
    for (std::size_t i = 1; i < N; ++i) sum = c[i] + w * sum;
    return sum;
}

template <std::size_t N>
DoubleDouble evaluateSeries(DoubleDouble w, const std::array<DoubleDouble, N>& exact, double tail)
{
    const Halves wHi = halves(w.hi);
    DoubleDouble sum = addTerm(exact[N - 1], {w.hi * tail, 0.0});
    for (int k = static_cast<int>(N) - 2; k >= 0; --k)
        sum = hornerStep(exact[static_cast<std::size_t>(k)], w, wHi, sum);
    return sum;
}

// sin a and cos a for a = j / 64, j = 0 .. 52 (a little past pi/4), by the
// series in full double-double.
constexpr DoubleDouble slowSineOrCosine(double a, bool cosine)
{
    const DoubleDouble w = twoProduct(a, a);
    DoubleDouble term = cosine ? DoubleDouble{1.0, 0.0} : DoubleDouble{a, 0.0};
    DoubleDouble sum = term;
    for (int n = cosine ? 1 : 2; n < 40; n += 2) {
        term = negate(div(mul(term, w), {static_cast<double>(n * (n + 1)), 0.0}));
        sum = add(sum, term);
    }
    return sum;
}

constexpr int TABLE_STEPS = 64;
constexpr int TABLE_ANGLES = 53;

struct SineCosine {
    DoubleDouble sine, cosine;
};

constexpr std::array<SineCosine, TABLE_ANGLES> SINE_TABLE = [] {
    std::array<SineCosine, TABLE_ANGLES> table{};
    for (int j = 0; j < TABLE_ANGLES; ++j) {
        const double a = static_cast<double>(j) / TABLE_STEPS;
        table[static_cast<std::size_t>(j)] = {slowSineOrCosine(a, false), slowSineOrCosine(a, true)};
    }
    return table;
}();

// The quick way, right for all but about one angle in two thousand: with
// a = j/64 the nearest table angle and h = r - a (|h| <= 1/128),
//   sin(a + h) = sin a + cos a h + cos a (sin h - h) + sin a (cos h - 1),
//   cos(a + h) = cos a - sin a h - sin a (sin h - h) + cos a (cos h - 1),
// the first two terms exact in double-double and the small rest in double,
// within 2^-66 of the result all told. When the result lies closer than 2^-64
// to a point where rounding turns, it gives up (false) for the slow series.
bool quickSineOrCosine(DoubleDouble r, bool cosine, double& result)
{
    const double jd = nearestInteger(r.hi * TABLE_STEPS);
    const double hHi = r.hi - jd / TABLE_STEPS;  // exact: the two lie within a factor of 2, or jd is 0
    const double h = hHi + r.lo;
    const double w = h * h;
    const SineCosine& at = SINE_TABLE[static_cast<std::size_t>(std::fabs(jd))];
    const DoubleDouble sinA = jd < 0.0 ? negate(at.sine) : at.sine;
    // The leading term and the slope of the chosen function at a.
    const DoubleDouble lead = cosine ? at.cosine : sinA;
    const DoubleDouble slope = cosine ? negate(sinA) : at.cosine;

    const double sinHMinusH = h * w * (-1.0 / 6.0 + w * (1.0 / 120.0 + w * (-1.0 / 5040.0 + w * (1.0 / 362880.0))));
    const double cosHMinusOne = w * (-0.5 + w * (1.0 / 24.0 + w * (-1.0 / 720.0 + w * (1.0 / 40320.0))));
    const DoubleDouble p = twoProduct(slope.hi, hHi);
    const DoubleDouble sum = twoSum(lead.hi, p.hi);
    const double small = lead.lo + slope.hi * r.lo + slope.lo * hHi + slope.hi * sinHMinusH + lead.hi * cosHMinusOne;
    const DoubleDouble v = fastTwoSum(sum.hi, sum.lo + (p.lo + small));
    const double bound = 0x1p-64 * std::fabs(v.hi);
    if (v.hi + (v.lo + bound) != v.hi + (v.lo - bound)) return false;
    result = v.hi;
    return true;
}

double sineKernel(DoubleDouble r)
{
    double quick = 0.0;
    if (quickSineOrCosine(r, false, quick)) return quick;
    const DoubleDouble w = mul(r, r);
    return mul(r, evaluateSeries(w, SINE_COEFFICIENTS, evaluateTail(w.hi, SINE_TAIL))).hi;
}

double cosineKernel(DoubleDouble r)
{
    double quick = 0.0;
    if (quickSineOrCosine(r, true, quick)) return quick;
    const DoubleDouble w = mul(r, r);
    return evaluateSeries(w, COSINE_COEFFICIENTS, evaluateTail(w.hi, COSINE_TAIL)).hi;
}

// Below this sin x rounds to x and cos x to 1.
constexpr double TINY_ANGLE = 0x1p-27;
// Up to this the reduction by pi/2 is exact enough.
constexpr double LARGEST_ANGLE = 0x1p20;

}  // namespace

double portableExp(double x)
{
    if (std::isnan(x)) return x + x;
    return expOf({x, 0.0});
}

double portablePow(double x, double y)
{
    if (y == 0.0 || x == 1.0) return 1.0;  // even when the other one is NaN
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const int kind = integerKind(y);
    const bool oddInteger = kind == 1;
    if (x == 0.0) {
        if (y < 0.0) return oddInteger ? 1.0 / x : std::numeric_limits<double>::infinity();
        return oddInteger ? x : 0.0;
    }
    const double size = std::fabs(x);
    // Beyond 2^64 every y is an even integer and, for any x but 1 in size, takes
    // the result out of range as surely as an infinite one (and the exact
    // product below would overflow).
    if (std::isinf(y) || std::fabs(y) > 0x1p64) {
        if (size == 1.0) return 1.0;
        return (size < 1.0) == (y > 0.0) ? 0.0 : std::numeric_limits<double>::infinity();
    }
    if (std::isinf(x)) {
        const double magnitude = y > 0.0 ? std::numeric_limits<double>::infinity() : 0.0;
        return x < 0.0 && oddInteger ? -magnitude : magnitude;
    }
    if (x < 0.0 && kind == 0) return (x - x) / (x - x);  // NaN: no real result
    if (size == 1.0) return oddInteger ? -1.0 : 1.0;     // -1 to an integer power

    const double result = expOf(mul(logOf(size), y));
    return x < 0.0 && oddInteger ? -result : result;
}

double portableSin(double x)
{
    if (!std::isfinite(x)) return x - x;
    if (std::fabs(x) >= LARGEST_ANGLE) return std::numeric_limits<double>::quiet_NaN();
    if (std::fabs(x) < TINY_ANGLE) return x;
    const Quadrant q = reduceByHalfPi(x);
    switch (q.k) {
    case 0:
        return sineKernel(q.r);
    case 1:
        return cosineKernel(q.r);
    case 2:
        return -sineKernel(q.r);
    default:
        return -cosineKernel(q.r);
    }
}

double portableCos(double x)
{
    if (!std::isfinite(x)) return x - x;
    if (std::fabs(x) >= LARGEST_ANGLE) return std::numeric_limits<double>::quiet_NaN();
    if (std::fabs(x) < TINY_ANGLE) return 1.0;
    const Quadrant q = reduceByHalfPi(x);
    switch (q.k) {
    case 0:
        return cosineKernel(q.r);
    case 1:
        return -sineKernel(q.r);
    case 2:
        return -cosineKernel(q.r);
    default:
        return sineKernel(q.r);
    }
}

double sinDegrees(double degrees)
{
    return portableSin(std::fmod(degrees, 360.0) * DEGREES_TO_RADIANS);
}

double cosDegrees(double degrees)
{
    return portableCos(std::fmod(degrees, 360.0) * DEGREES_TO_RADIANS);
}
