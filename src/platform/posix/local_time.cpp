/*
 * Breaks the moment into local calendar fields and formats them, with a fixed phrase if either
 * fails.
 */
#include "platform/local_time.h"

#include <time.h>

std::string LocalDateTime(std::int64_t seconds)
{
    const auto moment = static_cast<time_t>(seconds);
    tm local{};
    char text[32] = "";
    if (localtime_r(&moment, &local) == nullptr || strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return "(date unknown)";
    return text;
}
