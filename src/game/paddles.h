// The player's paddle follows the mouse; the computer's is a damped spring.
#pragma once

// The paddle goes where the pointer's y is; the program then holds the pointer
// on the paddle (app/main_loop.cpp).
void updatePlayerPaddle();
void updateCpuPaddle();
