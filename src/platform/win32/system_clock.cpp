#include <windows.h>
// After windows.h, which it needs.
#include <timeapi.h>

#include "platform/system.h"

std::uint32_t SystemMilliseconds()
{
    // The multimedia timer's count since boot; StartProcess has set its period
    // to one millisecond.
    return timeGetTime();
}
