/*
 * Turns single lines of volkit's output into values, without any state or access to the tool. Raw
 * lines are first tested with IsEndOfReply, then cut by CutReplyLine and given to the reader for
 * that command. Columns are counted from 0.
 */
#include "VolkitLines.h"

#include <climits>
#include <cstring>

#include "ToolDate.h"
#include "ToolText.h"

namespace {

const char kEndOfReply[] = "EOM\b\b\b";

bool ColumnIs(const std::string& line, size_t col, char c) { return col < line.size() && line[col] == c; }

int ClampInt(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return (int)v;
}

}  // namespace

// Only the marker's six characters are compared, so a line ending after them does not matter.
bool IsEndOfReply(const char* line) { return line && strncmp(line, kEndOfReply, 6) == 0; }

std::string CutReplyLine(const std::string& raw) {
    // A missing CR or LF gives npos, which keeps the whole text.
    std::string line = raw.substr(0, raw.find('\r'));
    return line.substr(0, line.find('\n'));
}

SourceEntry ReadLsLine(const std::string& line) {
    SourceEntry e;
    e.name = LineField(line, 0, 36);
    size_t end = e.name.find_last_not_of(' ');
    if (end != std::string::npos) e.name.erase(end + 1);  // all blanks: kept as they are
    std::string size = LineField(line, 37, 9);
    size_t pos = 0;
    e.size = (int32_t)LeadingNumber(size, pos);  // nine columns always fit
    // A '(' in column 53 marks a directory. That column lies inside the date field of a file row
    // (47 to 63), so no date is read here. In a file row, a '(' in column 65 marks an executable.
    if (ColumnIs(line, 53, '(')) {
        e.mode = MODE_DIR;
        e.date = -1;
    } else {
        e.mode = ColumnIs(line, 65, '(') ? MODE_EXEC_FILE : MODE_FILE;
        e.date = ToolDateToTime(LineField(line, 47, 17));
    }
    return e;
}

int ReadToolVersion(const std::string& text) {
    size_t at = text.find("volkit ");
    if (at == std::string::npos) return 0;
    size_t pos = at + 7;
    size_t start = pos;
    long long major = LeadingNumber(text, pos);
    long long minor = 0;
    // "volkit 1.13" gives 1 * 100 + 13 = 113; with no number after the name, both parts stay 0.
    if (pos != start && pos < text.size()) {
        pos += 1;  // one separator character, whatever it is
        minor = LeadingNumber(text, pos);
    }
    // Limited before the multiplication, so that major * 100 cannot overflow.
    if (major > INT_MAX / 100) major = INT_MAX / 100;
    if (major < INT_MIN / 100) major = INT_MIN / 100;
    return ClampInt(major * 100 + ClampInt(minor));
}

bool ReadInfoFile(const std::string& line, std::string& file) {
    size_t at = line.find("file ");
    if (at == std::string::npos) return false;
    std::string rest = line.substr(at + 5);
    // The name ends at the first blank, or at the line's end if there is none.
    file = rest.substr(0, rest.find(' '));
    return true;
}

bool ReadInfoLabel(const std::string& line, std::string& label) {
    if (line.find("Label ") == std::string::npos) {
        label.clear();
        return false;
    }
    label = line.substr(6);
    return true;
}

bool ReadInfoSize(const std::string& line, int& sizeMb) {
    size_t at = line.find('(');
    if (at == std::string::npos) return false;
    size_t pos = at + 1;
    // "(20" gives 20; a bracket without a number gives 0 and still counts as found.
    sizeMb = ClampInt(LeadingNumber(line, pos));
    return true;
}

bool HasLineBreak(const std::string& value) { return value.find_first_of("\r\n") != std::string::npos; }

bool FitsOneWord(const std::string& value) { return !HasLineBreak(value) && value.find(' ') == std::string::npos; }

std::string QlDirOfPwdReply(const std::string& reply) {
    // "/a/b/" becomes "a_b"; an empty reply or one of slashes only is the root, "".
    size_t first = reply.find_first_not_of('/');
    if (first == std::string::npos) return std::string();
    size_t last = reply.find_last_not_of('/');
    std::string dir = reply.substr(first, last - first + 1);
    for (char& c : dir)
        if (c == '/') c = '_';
    return dir;
}
