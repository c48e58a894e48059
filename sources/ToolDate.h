// The date texts of the tools' listings ("dd/mm/yy hh:mm:ss", any separator
// characters) as time values; -1 for an empty text.
#pragma once

#include <ctime>
#include <string>

time_t ToolDateToTime(const std::string& text);
