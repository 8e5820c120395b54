// The level label and the score at the top of the window.
#pragma once

// Draws them on the window, over the glass.
void drawScoreText();
