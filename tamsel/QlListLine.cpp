/*
 * Cuts a listing line at fixed columns and derives the mode and the numeric size from the pieces.
 */
#include "QlListLine.h"

#include <cctype>
#include <cstdlib>

#include "ToolText.h"

std::string TrimTrailingSpace(const std::string& text) {
    // The test for 0 comes first in the loop, as end - 1 would wrap around on an all-blank text.
    size_t end = text.size();
    while (end > 0 && isspace((unsigned char)text[end - 1])) --end;
    return text.substr(0, end);
}

QlListRow ReadQlListLine(const std::string& line) {
    QlListRow row;
    row.name = TrimTrailingSpace(LineField(line, 0, 36));
    std::string type = LineField(line, 36, 1);
    row.sizeText = TrimTrailingSpace(LineField(line, 37, 8));
    row.dateText = TrimTrailingSpace(LineField(line, 46, 17));
    if (type == "(") {
        row.mode = 0x4000;
        // This also makes the size 0, which is computed from the text below.
        row.sizeText.clear();
    } else if (type == "E") {
        row.mode = 0x8040;
    }
    // Eight columns at most: strtoul cannot overflow here.
    row.size = row.sizeText.empty() ? 0 : strtoul(row.sizeText.c_str(), nullptr, 10);
    return row;
}
