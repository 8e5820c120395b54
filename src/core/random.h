// The seeded minimal-standard generator behind every random number in the game.
#pragma once

#include <cstdint>

// state = seed & 0x7FFFFFFF, or 4660 when that is 0 or 0x7FFFFFFF.
void SeedRandom(std::int32_t seed);
// The state SeedRandom makes of a seed: the seed that seeds the same.
std::int32_t SeedState(std::int32_t seed);
// One step: a multiple of 2^-24 in [0, 1).
float RandomFloat();
// Two steps: a double in [0, 1).
double RandomDouble();
// A whole number between the bounds, both inclusive, in either order.
int RandomInt(int low, int high);

// The generator's state, for tests and tools that must reproduce a run.
std::int32_t RandomState();
