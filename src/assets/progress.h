// The start-up progress display: a label above a white line that grows with
// every column computed.
#pragma once

// Draws the label and the line from x = 0 to x on the window's centre row and
// presents the frame without waiting for the retrace.
void showProgress(const char* label, float x);
