// The start-up progress display: a label above a white line that grows with
// every column computed.
#pragma once

// Draws the label and the line from x = 0 to x on the window's centre row and
// presents the frame without waiting for the retrace; only when such a frame
// would reach the screen now (at most once a refresh), else nothing.
void showProgress(const char* label, float x);

// The drawing alone, over whatever the frame holds.
void drawProgress(const char* label, float x);
