// Pure readers and checks of the floppy tool's lines: a line in, a value
// out. No GUI headers here: the fuzz build uses these alone.
#pragma once

#include <string>
#include <vector>

#include "SourceEntry.h"
#include "ToolText.h"

// A line as the driver keeps it: cut at its first line feed.
std::string CutAtNewline(const char* line);

// The full QL name of a "-d" entry line (columns 0-35, trailing blanks
// removed) and whether the line is a directory's ("(" in column 36).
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
