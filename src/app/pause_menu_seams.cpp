// The menu's few calls into the rest of the game: the sound's volume, and the
// lines the game has said this run.
#include "app/pause_menu_seams.h"

#include "app/notices.h"
#include "audio/sound_output.h"

int menuVolume()
{
    return soundVolume();
}

void setMenuVolume(int step)
{
    setSoundVolume(step);
}

int menuNoticeCount()
{
    return noticeCount();
}

const char* menuNoticeText(int index)
{
    return noticeText(index);
}
