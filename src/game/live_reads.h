// What the player, the window and the clock answer right now, for the tape
// (replay_tape.h) to record or to stand in for. The game only declares them:
// it touches no system. The program that links the game answers them from the
// platform (app/live_reads.cpp), so every read the rules make reaches the
// system through the tape alone.
#pragma once

#include <cstdint>

std::int32_t liveMilliseconds();
int liveKeyHit(int key);
bool liveTerminateRequested();
bool liveWindowOutOfPlay();
int liveMouseY();
bool liveMouseButtonDown(int button);
