// One row of either list: the name's bytes as read (a directory entry, or
// the columns of the medium's listing), never decoded except for the screen.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

struct DirEntry {
    std::string name;
    uint64_t size = 0;   // bytes; host files of 2 GiB and more keep their size
    time_t date = 0;     // host rows: modification time; QL rows: 0
    int mode = 0;        // host rows: stat mode; QL rows: 0x4000, 0x8000 or 0x8040
    short selected = 0;  // 1 while the row is selected in its list
};
