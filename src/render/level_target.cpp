// Placeholder until this part of the game is built.
#include "render/level_target.h"

TargetPosition drawLevelTarget() { return {512.0f, 384.0f}; }
void updateBonusEffect(float, float) {}
