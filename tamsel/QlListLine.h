// tamsel's reading of one entry line of the medium's "-d" listing: the
// fields shown as the tool printed them. No GUI headers here.
#pragma once

#include <cstdint>
#include <string>

struct QlListRow {
    std::string name;      // columns 0-35, trailing white space removed
    std::string sizeText;  // columns 37-44, trailing white space removed; empty for a directory
    std::string dateText;  // columns 46-62, trailing white space removed, never converted
    uint64_t size = 0;     // the size text read as strtoul does in base 10
    int mode = 0x8000;     // 0x4000 for "(" in column 36, 0x8040 for "E", else 0x8000
};

// All trailing white space of a text removed (blanks, tabs, CR and the like).
std::string TrimTrailingSpace(const std::string& text);

QlListRow ReadQlListLine(const std::string& line);
