#include "platform/local_time.h"

#include <time.h>

std::string LocalDateTime(std::int64_t seconds)
{
    // The 64-bit time_t of the Microsoft C runtime: dates past 2038 too.
    const auto moment = static_cast<__time64_t>(seconds);
    tm local{};
    char text[32] = "";
    if (_localtime64_s(&local, &moment) != 0 || strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return "(date unknown)";
    return text;
}
