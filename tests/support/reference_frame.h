// The frame as it was composed before the composition learnt to skip work no
// pixel shows: kept only to prove that the window ends up the same to the byte,
// and to measure what the game's composition saves against it.
#pragma once

#include "render/level_target.h"

void referenceBeginScenePass();
void referenceFinishScenePass();
void referenceDrawGlassPasses();
TargetPosition referenceDrawLevelTarget();
void referenceUpdateBonusEffect(float targetX, float targetY);
void referenceEndGlassComposition();

// The drawing stages above in the order the frame loop calls them (no
// simulation step, no score text).
void drawReferenceFrame();

// The game's own drawing stages in the same order, to set against the above.
void drawGameFrame();
