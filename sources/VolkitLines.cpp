#include "VolkitLines.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "ToolDate.h"

namespace {

const char kEndOfReply[] = "EOM\b\b\b";

// Columns from..to of a line; the part beyond its end reads as empty.
std::string Columns(const std::string& line, size_t from, size_t to) {
    if (from >= line.size()) return std::string();
    return line.substr(from, to - from + 1);
}

bool ColumnIs(const std::string& line, size_t col, char c) { return col < line.size() && line[col] == c; }

// A leading decimal integer like strtol: blanks skipped, optional sign, none
// gives 0; saturates instead of overflowing. pos moves past what was read.
long long LeadingNumber(const std::string& text, size_t& pos) {
    size_t i = pos;
    while (i < text.size() && isspace((unsigned char)text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !isdigit((unsigned char)text[i])) return 0;  // pos unchanged
    long long value = 0;
    while (i < text.size() && isdigit((unsigned char)text[i])) {
        if (value < LLONG_MAX / 100) value = value * 10 + (text[i] - '0');
        ++i;
    }
    pos = i;
    return negative ? -value : value;
}

int ClampInt(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return (int)v;
}

}  // namespace

bool IsEndOfReply(const char* line) { return line && strncmp(line, kEndOfReply, 6) == 0; }

std::string CutReplyLine(const std::string& raw) {
    std::string line = raw.substr(0, raw.find('\r'));
    return line.substr(0, line.find('\n'));
}

SourceEntry ReadLsLine(const std::string& line) {
    SourceEntry e;
    e.name = Columns(line, 0, 35);
    size_t end = e.name.find_last_not_of(' ');
    if (end != std::string::npos) e.name.erase(end + 1);  // all blanks: kept as they are
    std::string size = Columns(line, 37, 45);
    size_t pos = 0;
    e.size = (int32_t)LeadingNumber(size, pos);  // nine columns always fit
    if (ColumnIs(line, 53, '(')) {
        e.mode = MODE_DIR;
        e.date = -1;
    } else {
        e.mode = ColumnIs(line, 65, '(') ? MODE_EXEC_FILE : MODE_FILE;
        e.date = ToolDateToTime(Columns(line, 47, 63));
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
    if (pos != start && pos < text.size()) {
        pos += 1;  // one separator character, whatever it is
        minor = LeadingNumber(text, pos);
    }
    if (major > INT_MAX / 100) major = INT_MAX / 100;
    if (major < INT_MIN / 100) major = INT_MIN / 100;
    return ClampInt(major * 100 + ClampInt(minor));
}

bool ReadInfoFile(const std::string& line, std::string& file) {
    size_t at = line.find("file ");
    if (at == std::string::npos) return false;
    std::string rest = line.substr(at + 5);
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
    sizeMb = ClampInt(LeadingNumber(line, pos));
    return true;
}

bool HasLineBreak(const std::string& value) { return value.find_first_of("\r\n") != std::string::npos; }

bool FitsOneWord(const std::string& value) { return !HasLineBreak(value) && value.find(' ') == std::string::npos; }

bool IsUnsafeHostName(const std::string& name) {
    return name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos;
}

std::string QlNameOfHostPath(const std::string& relPath) {
    std::string name = relPath;
    for (char& c : name)
        if (c == '/' || c == '.') c = '_';
    return name;
}
