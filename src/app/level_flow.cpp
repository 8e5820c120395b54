// Placeholder until this part of the game is built.
#include "app/level_flow.h"

void updateLevelGrowth() {}
void drawScoreText() {}
void updateLevelStep() {}
void rollNewTints() {}
