// The reading of one progress line of the tool's write ("-l -W"): the byte
// count at its start as strtol reads it in base 0, as a percentage of the
// file's size. No GUI headers here.
#pragma once

#include <cstdint>

// The count at the start of line (decimal, 0x hexadecimal, leading 0 octal;
// no digits give 0), times 100, divided by total, truncated. A file of 0
// bytes is 100 without dividing; a negative count gives 0; the product never
// overflows, and a result beyond what an int holds is capped.
int ProgressPercent(const char* line, uint64_t total);
