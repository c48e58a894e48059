// The command text handed to the runner: words separated by blanks or tabs,
// a stretch in double quotes is part of one word. QuoteArg is the one way to
// put a value into a command text; SplitCommand is its exact inverse, so any
// value without a NUL byte arrives at the program as one unchanged argument.
#pragma once

#include <string>
#include <vector>

std::string QuoteArg(const std::string& value);
// The same value always in double quotes (a floppy label is written so).
std::string QuoteArgAlways(const std::string& value);
std::vector<std::string> SplitCommand(const char* command);
