// tamsel's reading of one entry line of the medium's "-d" listing: the
// fields shown as the tool printed them. No GUI headers here.
#pragma once

#include <cstdint>
#include <string>

#include "SourceEntry.h"

struct QlListRow {
    std::string name;       // the name column, trailing white space removed
    std::string sizeText;   // a file's size column, trailing white space removed; empty for a directory
    std::string dateText;   // the date column, trailing white space removed, never converted
    uint64_t size = 0;      // the size text read as strtoul does in base 10
    int mode = MODE_FILE;   // by the type mark
};

// All trailing white space of a text removed (blanks, tabs, CR and the like).
std::string TrimTrailingSpace(const std::string& text);

QlListRow ReadQlListLine(const std::string& line);
