// Pure readers and checks of the floppy tool's lines: a line in, a value
// out. No GUI headers here: the fuzz build uses these alone.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "SourceEntry.h"
#include "ToolText.h"

// A line as the driver keeps it: cut at its first line feed.
std::string CutAtNewline(const char* line);

// The shape of a "-d" listing: lines 0 and 1 are its header, joined by one
// blank; line 2 is not read; every later line is one entry.
enum DirLineRole { DIR_LINE_HEADER, DIR_LINE_UNREAD, DIR_LINE_ENTRY };
// The role of line n (from 0) of a listing. A header line is added to
// *header (line 0 starts it anew) when header is given.
DirLineRole TakeDirLine(int n, const std::string& line, std::string* header);

// The columns of one "-d" entry line as the tool printed them, nothing
// trimmed or read yet: a field that begins beyond the end of the line is
// empty, one that runs past it ends with the line.
struct DirLineColumns {
    std::string name;     // 0-35, the full QL name
    char mark = ' ';      // 36, the type mark; ' ' when the line ends before it
    std::string size;     // 37-44, a file's size
    std::string dirSize;  // 42-49, a directory's size
    std::string date;     // 46-62, a file's date
};
DirLineColumns SplitDirLine(const std::string& line);
// The mode a type mark gives: "(" a directory, "E" a file marked
// executable, anything else a plain file.
int ModeOfDirMark(char mark);

// The full QL name of a "-d" entry line (trailing blanks removed) and
// whether the line is a directory's.
std::string DirLineName(const std::string& line);
bool IsDirLine(const std::string& line);

// One "-d" entry line as an entry named by its full QL name: mode from the
// type mark, the size from the file or directory columns, the date of a
// file from its date text.
SourceEntry ReadDirLine(const std::string& line);

// The version value (major * 100 + minor) after the first "(version ";
// 0 when there is none.
int ReadFlopkitVersion(const std::string& text);

// Which entries of the medium's flat "-d" order belong to one directory
// level. Feed it every entry line in the tool's order; the tool lists a
// directory before its contents.
class LevelFilter {
public:
    explicit LevelFilter(const std::string& qlDir) : m_qlDir(qlDir) {}

    // True when the entry is shown at this level; *shown is then its name
    // within the level.
    bool Take(const std::string& fullName, bool isDir, std::string* shown);

private:
    std::string m_qlDir;
    // The directories below this level seen so far, each with "_": what
    // begins with one of them lies deeper than this level.
    std::vector<std::string> m_below;
};

// A format label counts characters, not bytes (it is UTF-8): whether it
// carries a density suffix ("*" as its 11th character), the letter the
// suffix asks for ('d', 'h', or 0 when it names neither), and the label cut
// to its first ten characters, never inside one.
bool LabelHasDensityMark(const std::string& label);
char DensityOfLabel(const std::string& label);
std::string CutLabel(const std::string& label);
// The density letter of a medium of this many sectors; 0 for another size.
char DensityOfSectors(int sectors);
// The density letter a format asks for: the label's suffix when it has one
// (also one that names neither density), else the medium's size, which
// sectors() measures only then. 0 leaves the choice to the user.
char FormatDensity(const std::string& label, const std::function<int()>& sectors);
