// Placeholder until this part of the game is built.
#include "app/paddles.h"

void updatePlayerPaddle() {}
void updateCpuPaddle() {}
