// What the game has told the player this run about the player's files, the
// sound device or a controller: every such line of stderr, kept in order for
// the screen. The newest shows at the foot of the picture for a few seconds;
// all of them stay listed (in the menu) until the game ends.
#pragma once

// The lines so far, oldest first, without the "varnocle: " of stderr. A text
// stays valid, and the same, until the game ends.
int noticeCount();
const char* noticeText(int i);

// How long a notice shows at the foot of the picture, from the first frame
// that shows it.
inline constexpr int NOTICE_SHOWN_MILLISECONDS = 8000;
// Notices shown at once at most; an older one gives way to the newer.
inline constexpr int NOTICES_SHOWN = 3;

// Each frame, over everything else: the notices not yet shown for their time,
// the newest last. Reads the system's clock, not the game's taped one, and
// changes nothing of the game's state.
void drawRecentNotices();
