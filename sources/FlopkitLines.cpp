#include "FlopkitLines.h"

#include <cstdlib>
#include <cstring>

#include "ToolDate.h"
#include "ToolText.h"

namespace {

const char kVersionMark[] = "(version ";

// The characters a format label keeps.
const size_t kLabelChars = 10;

// Where character n (from 0) of UTF-8 text begins; npos when the text has
// no more than n characters. A byte 10xxxxxx continues a character.
size_t CharStart(const std::string& text, size_t n) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (((unsigned char)text[i] & 0xC0) == 0x80) continue;
        if (n == 0) return i;
        --n;
    }
    return std::string::npos;
}

// strtol in base 10 without its overflow surprises: a value out of range
// is clamped, as strtol does, and the caller's arithmetic stays in range.
long ReadLong(const char* from, const char** end) {
    char* stop = nullptr;
    long v = strtol(from, &stop, 10);
    if (v > 1000000L) v = 1000000L;
    if (v < -1000000L) v = -1000000L;
    *end = stop;
    return v;
}

// atoi's reading of a size field; the eight columns always fit.
int32_t ReadSize(const std::string& text) {
    size_t pos = 0;
    return (int32_t)LeadingNumber(text, pos);
}

// A name column as the driver reads it: trailing blanks, and only blanks, go.
std::string WithoutTrailingBlanks(const std::string& column) {
    size_t end = column.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : column.substr(0, end + 1);
}

}  // namespace

std::string CutAtNewline(const char* line) {
    const char* nl = strchr(line, '\n');
    return nl ? std::string(line, (size_t)(nl - line)) : std::string(line);
}

DirLineRole TakeDirLine(int n, const std::string& line, std::string* header) {
    if (n > 2) return DIR_LINE_ENTRY;
    if (n == 2) return DIR_LINE_UNREAD;
    if (header) *header = n == 0 ? line : *header + " " + line;
    return DIR_LINE_HEADER;
}

DirLineColumns SplitDirLine(const std::string& line) {
    DirLineColumns c;
    c.name = LineField(line, 0, 36);
    if (line.size() > 36) c.mark = line[36];
    c.size = LineField(line, 37, 8);
    c.dirSize = LineField(line, 42, 8);
    c.date = LineField(line, 46, 17);
    return c;
}

int ModeOfDirMark(char mark) {
    if (mark == '(') return MODE_DIR;
    return mark == 'E' ? MODE_EXEC_FILE : MODE_FILE;
}

std::string DirLineName(const std::string& line) { return WithoutTrailingBlanks(SplitDirLine(line).name); }

bool IsDirLine(const std::string& line) { return ModeOfDirMark(SplitDirLine(line).mark) == MODE_DIR; }

SourceEntry ReadDirLine(const std::string& line) {
    DirLineColumns c = SplitDirLine(line);
    SourceEntry e;
    e.name = WithoutTrailingBlanks(c.name);
    e.mode = ModeOfDirMark(c.mark);
    if (e.mode == MODE_DIR) {
        e.size = ReadSize(c.dirSize);
        e.date = -1;
    } else {
        e.size = ReadSize(c.size);
        e.date = ToolDateToTime(c.date);
    }
    return e;
}

int ReadFlopkitVersion(const std::string& text) {
    size_t at = text.find(kVersionMark);
    if (at == std::string::npos) return 0;
    const char* from = text.c_str() + at + strlen(kVersionMark);
    const char* end = nullptr;
    long major = ReadLong(from, &end);
    long minor = 0;
    // One separator character of any kind, then the minor number.
    if (*end != '\0') minor = ReadLong(end + 1, &end);
    return (int)(major * 100 + minor);
}

bool LevelFilter::Take(const std::string& fullName, bool isDir, std::string* shown) {
    std::string prefix = m_qlDir.empty() ? std::string() : m_qlDir + "_";
    if (fullName.compare(0, prefix.size(), prefix) != 0) return false;
    // Not only the last directory seen: a file of a subdirectory may follow
    // the contents of a deeper one.
    for (const std::string& below : m_below)
        if (fullName.compare(0, below.size(), below) == 0) {
            if (isDir) m_below.push_back(fullName + "_");
            return false;
        }
    if (isDir) m_below.push_back(fullName + "_");
    if (shown) *shown = fullName.substr(prefix.size());
    return true;
}

bool LabelHasDensityMark(const std::string& label) {
    size_t at = CharStart(label, kLabelChars);
    return at != std::string::npos && label[at] == '*';
}

char DensityOfLabel(const std::string& label) {
    if (!LabelHasDensityMark(label)) return 0;
    size_t at = CharStart(label, kLabelChars + 1);
    if (at == std::string::npos) return 0;
    char c = label[at];
    if (c == 'd' || c == 'D') return 'd';
    if (c == 'h' || c == 'H') return 'h';
    return 0;
}

std::string CutLabel(const std::string& label) {
    size_t at = CharStart(label, kLabelChars);
    return at == std::string::npos ? label : label.substr(0, at);
}

char DensityOfSectors(int sectors) {
    if (sectors == 1440) return 'd';
    if (sectors == 2880) return 'h';
    return 0;
}

char FormatDensity(const std::string& label, const std::function<int()>& sectors) {
    if (LabelHasDensityMark(label)) return DensityOfLabel(label);
    return DensityOfSectors(sectors());
}
