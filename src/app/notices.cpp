#include "app/notices.h"

#include "platform/clock.h"
#include "platform/told_player.h"
#include "render/foot_notices.h"

namespace {

// When each notice was first shown, by the system's clock; noticeSeen says which
// have been.
std::int32_t noticeFirstShownAt[TOLD_KEPT] = {};
bool noticeSeen[TOLD_KEPT] = {};

}  // namespace

int noticeCount()
{
    return ToldCount();
}

const char* noticeText(int i)
{
    return ToldText(i);
}

void drawRecentNotices()
{
    const int count = ToldCount();
    if (count == 0) return;
    const std::int32_t now = Milliseconds();
    const char* lines[NOTICES_SHOWN];
    int shown = 0;
    // The newest first, then turned round so that it stands last.
    for (int i = count - 1; i >= 0 && shown < NOTICES_SHOWN; --i) {
        if (!noticeSeen[i]) {
            noticeSeen[i] = true;
            noticeFirstShownAt[i] = now;
        }
        // Wrapping arithmetic: the clock is 32 bits.
        const auto age = static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(noticeFirstShownAt[i]);
        if (age < static_cast<std::uint32_t>(NOTICE_SHOWN_MILLISECONDS)) lines[shown++] = ToldText(i);
    }
    for (int a = 0, b = shown - 1; a < b; ++a, --b) {
        const char* swap = lines[a];
        lines[a] = lines[b];
        lines[b] = swap;
    }
    drawFootNotices(lines, shown);
}
