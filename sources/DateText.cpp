/*
 * Formats a date in local time, choosing the format by its distance from now.
 */
#include "DateText.h"

namespace {
const time_t kRecentSeconds = 15811200;  // 183 days
const time_t kAheadSeconds = 3600;
}

std::string DateText(time_t date, time_t now, const std::string& none) {
    if (date == -1) return none;
    struct tm parts;
    if (!localtime_r(&date, &parts)) return none;
    // A date exactly 3600 seconds ahead already shows its year.
    const char* format = (date > now - kRecentSeconds && date < now + kAheadSeconds) ? "%b %d %H:%M" : "%b %d %Y";
    char buffer[80];
    size_t n = strftime(buffer, sizeof buffer, format, &parts);
    return n ? std::string(buffer, n) : none;
}
