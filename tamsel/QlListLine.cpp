/*
 * Takes one listing line apart into columns and keeps them as trimmed text; the mark gives the
 * mode, and the size text gives the number.
 */
#include "QlListLine.h"

#include <cctype>
#include <cstdlib>

#include "FlopkitLines.h"

std::string TrimTrailingSpace(const std::string& text) {
    // A text of nothing but white space runs down to 0 and gives an empty string.
    size_t end = text.size();
    while (end > 0 && isspace((unsigned char)text[end - 1])) --end;
    return text.substr(0, end);
}

QlListRow ReadQlListLine(const std::string& line) {
    DirLineColumns c = SplitDirLine(line);
    QlListRow row;
    row.name = TrimTrailingSpace(c.name);
    row.mode = ModeOfDirMark(c.mark);
    // A directory shows no size.
    if (!IsDirMode(row.mode)) row.sizeText = TrimTrailingSpace(c.size);
    row.dateText = TrimTrailingSpace(c.date);
    // Eight columns at most: strtoul cannot overflow here.
    row.size = row.sizeText.empty() ? 0 : strtoul(row.sizeText.c_str(), nullptr, 10);
    return row;
}
