// Until the mixer has a gain and the game keeps its notices, the menu's volume
// row holds its step here and no notice is listed.
#include "app/pause_menu_seams.h"

#include <algorithm>

namespace {
int volumeStep = MENU_VOLUME_STEPS;
}

int menuVolume()
{
    return volumeStep;
}

void setMenuVolume(int step)
{
    volumeStep = std::clamp(step, 0, MENU_VOLUME_STEPS);
}

int menuNoticeCount()
{
    return 0;
}

const char* menuNoticeText(int)
{
    return "";
}
