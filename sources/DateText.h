// The date text of the host and tool listings on the screen: the time of day
// for a recent date, the year for an old or future one.
#pragma once

#include <ctime>
#include <string>

// "%b %d %H:%M" when now - 183 days < date < now + 1 hour (both strict),
// else "%b %d %Y". none is the text for no date (-1), for a date that
// localtime cannot take, and for a strftime that gives nothing.
std::string DateText(time_t date, time_t now, const std::string& none);
