// The player's paddle follows the mouse; the computer's is a damped spring.
#pragma once

void updatePlayerPaddle();
void updateCpuPaddle();
