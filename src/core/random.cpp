/*
 * Derives floats, doubles and whole numbers from one shared state. Every draw advances it, so the
 * number and order of calls decide what later callers get.
 */
#include "core/random.h"

// Park and Miller's minimal standard generator with multiplier 48271, stepped
// with Schrage's method so that nothing overflows 32 bits.
namespace {

constexpr std::int32_t MODULUS = 2147483647;  // 2^31 - 1
constexpr std::int32_t MULTIPLIER = 48271;
constexpr std::int32_t QUOTIENT = 44488;  // MODULUS / MULTIPLIER
constexpr std::int32_t REMAINDER = 3399;  // MODULUS % MULTIPLIER
constexpr std::int32_t DEFAULT_STATE = 4660;

std::int32_t state = DEFAULT_STATE;

std::int32_t step()
{
    // Both products stay below 2^31. State 44488 gives 0 - 3399, and adding the modulus makes it
    // 2147480248.
    std::int32_t next = MULTIPLIER * (state % QUOTIENT) - REMAINDER * (state / QUOTIENT);
    if (next < 0) next += MODULUS;
    state = next;
    return state;
}

}  // namespace

void SeedRandom(std::int32_t seed)
{
    state = SeedState(seed);
}

std::int32_t SeedState(std::int32_t seed)
{
    const std::int32_t taken = seed & 0x7FFFFFFF;
    // Either value would step to 0 and stay there.
    return taken == 0 || taken == 0x7FFFFFFF ? DEFAULT_STATE : taken;
}

float RandomFloat()
{
    return static_cast<float>(step() & 0x0FFFFFF0) / 268435456.0f;  // 2^28
}

double RandomDouble()
{
    // s1 gives the upper 27 bits and s2 the 26 below them, which a double holds exactly.
    const std::int32_t s1 = step();
    const std::int32_t s2 = step();
    return (static_cast<double>(s1 & 0x1FFFFFFC) + static_cast<double>(s2 & 0x1FFFFFF8) / 134217728.0)  // 2^27
           / 536870912.0;                                                                               // 2^29
}

int RandomInt(int low, int high)
{
    // Drawn before the bounds are compared, so equal bounds use two steps as well.
    const double d = RandomDouble();
    if (high > low) return low + static_cast<int>(d * (static_cast<double>(high) - low + 1));
    return high + static_cast<int>(d * (static_cast<double>(low) - high + 1));
}

std::int32_t RandomState()
{
    return state;
}
