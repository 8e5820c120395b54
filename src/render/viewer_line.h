// The replay viewer's own lines over the picture, under the score: where the
// replay stands, and the viewer's keys.
#pragma once

// Draws each line centred, one under the other, from just under the score,
// over a dark band. Changes nothing of the game's state.
void drawViewerLines(const char* const* lines, int count);
