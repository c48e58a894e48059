/*
 * Turns the count at the start of a line into a truncated percentage, which may pass 100: 3000 of
 * 2000 gives 150.
 */
#include "ProgressLine.h"

#include <climits>
#include <cstdlib>

int ProgressPercent(const char* line, uint64_t total) {
    if (total == 0) return 100;
    long long value = strtoll(line, nullptr, 0);
    if (value <= 0) return 0;
    // 128 bits: any 64-bit count times 100 fits.
    unsigned __int128 percent = (unsigned __int128)(unsigned long long)value * 100u / total;
    return percent > (unsigned __int128)INT_MAX ? INT_MAX : (int)percent;
}
