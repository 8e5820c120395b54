// What the pause menu shows and changes that lives elsewhere: the sound's
// volume (kept in the settings) and the lines the game has said this run
// about the player's files, the sound device or a controller. Kept to these
// few calls so that the menu does not care where they come from.
#pragma once

// The volume in steps from 0 (silent) to 10 (as loud as the game goes).
inline constexpr int MENU_VOLUME_STEPS = 10;
int menuVolume();
void setMenuVolume(int step);

// The lines said this run, oldest first.
int menuNoticeCount();
const char* menuNoticeText(int index);
