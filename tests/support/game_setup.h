// Brings the whole game up in a test process the way start-up does, without the
// progress frames: textures from the real generators, glass program, off-screen
// target, starting state. The window is the test window.
#pragma once

#include <cstdint>

void startTestGame(std::int32_t seed);
