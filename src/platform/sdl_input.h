// Inside the platform layer only: the input side of presentation.
#pragma once

// Presentation calls this as each frame is shown: whether the window has the
// focus is asked afresh (an answer serves one frame), and the next MouseY
// steps the pointer again.
void inputFrameShown();
