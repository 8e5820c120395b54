// What must hold of the game state between any two frames, whatever the player
// does; shared by the tests that drive the whole game for many frames.
#pragma once

#include <gtest/gtest.h>

#include "game/game_state.h"

// Serve countdown, speed limit, scores, computer paddle, target size, bonus state
// within their ranges and every float finite. The failure lists each breach.
::testing::AssertionResult gameInvariantsHold(const GameState& state);

// Field by field, floats compared bit for bit. The failure names the fields that differ.
::testing::AssertionResult sameGameState(const GameState& expected, const GameState& actual);
