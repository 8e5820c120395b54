// Placeholder until this part of the game is built.
#include "app/ball.h"

void updateBall() {}
void serveReset() {}
