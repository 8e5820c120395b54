// The paused screen's reminder of the controls, at the foot of the frame.
#pragma once

// In paused frames only: one line naming how to resume, move and boost with
// each of the mouse, the keys and a controller.
void drawPauseHint();
