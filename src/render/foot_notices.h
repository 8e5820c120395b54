// What the game has just told the player (platform/told_player.h), at the foot
// of the picture: below the play area's middle, where the ball and the paddles
// rarely are and the eye finds it.
#pragma once

// Draws the lines, the newest last, over a dark band at the foot of the frame:
// each wrapped at spaces to the frame's width (at most three rows a line, the
// rest cut with "..."), characters the font lacks shown as '?'. While paused
// they stand above the pause hint. Reads the game's state, changes nothing of it.
void drawFootNotices(const char* const* lines, int count);
