// Moments as the player reads them, in the time zone of the machine.
#pragma once

#include <cstdint>
#include <string>

// "YYYY-MM-DD HH:MM:SS" for a moment given in seconds since 1970 (UTC).
std::string LocalDateTime(std::int64_t seconds);
