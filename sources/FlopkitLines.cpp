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

}  // namespace

std::string CutAtNewline(const char* line) {
    const char* nl = strchr(line, '\n');
    return nl ? std::string(line, (size_t)(nl - line)) : std::string(line);
}

std::string DirLineName(const std::string& line) {
    std::string name = LineField(line, 0, 36);
    size_t end = name.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

bool IsDirLine(const std::string& line) { return line.size() > 36 && line[36] == '('; }

SourceEntry ReadDirLine(const std::string& line) {
    SourceEntry e;
    e.name = DirLineName(line);
    char mark = line.size() > 36 ? line[36] : ' ';
    if (mark == '(') {
        e.mode = MODE_DIR;
        e.size = ReadSize(LineField(line, 42, 8));
        e.date = -1;
        return e;
    }
    e.mode = mark == 'E' ? MODE_EXEC_FILE : MODE_FILE;
    e.size = ReadSize(LineField(line, 37, 8));
    e.date = ToolDateToTime(LineField(line, 46, 17));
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
