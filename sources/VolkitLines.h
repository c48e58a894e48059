// Pure readers and checks of the QXL.WIN tool's lines: a line in, a value
// out. No GUI headers here: the fuzz build uses these alone.
#pragma once

#include <string>

#include "SourceEntry.h"
#include "ToolText.h"

// The end-of-reply line: "EOM" and three backspaces; anything after them
// does not matter.
bool IsEndOfReply(const char* line);

// A reply line as the driver keeps it: cut at its first carriage return,
// then at its first line feed.
std::string CutReplyLine(const std::string& raw);

// One line of an "ls" reply as an entry. Every line gives one; columns
// beyond the end of the line read as empty.
SourceEntry ReadLsLine(const std::string& line);

// The version value (major * 100 + minor) of the text after the first
// "volkit "; 0 when there is none.
int ReadToolVersion(const std::string& text);

// The lines of an "info" reply that the format dialog starts from: the
// container file (line 1, after "file "), the label (line 2) and the size in
// Mb (line 4, after "("). Each gives false when its line does not hold it.
bool ReadInfoFile(const std::string& line, std::string& file);
bool ReadInfoLabel(const std::string& line, std::string& label);
bool ReadInfoSize(const std::string& line, int& sizeMb);

// The tool's commands have no quoting: a value with a line break would end
// the command early and start another one, and a blank would split it.
bool HasLineBreak(const std::string& value);
bool FitsOneWord(const std::string& value);

// The QL directory name of the tool's current directory, whatever form its
// "pwd" reply takes ("/docs/old", "docs/old" or "docs_old"): no leading or
// trailing '/', the inner ones as '_'; "" at the root.
std::string QlDirOfPwdReply(const std::string& reply);
