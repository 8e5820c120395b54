// The records line of a paused game, under the score.
#pragma once

// In paused frames only, and only when there is a line: the text centred
// under the score.
void drawRecordsLine(const char* line);
