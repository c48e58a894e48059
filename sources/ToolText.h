// What both tools' line readers share: fixed columns, leading numbers, and
// the rules that turn names between host paths and QL names. No GUI headers
// here: the fuzz build uses these alone.
#pragma once

#include <string>

// Columns first to first + width - 1 of a line: empty when the field begins
// beyond the end, up to the end when it runs past it.
std::string LineField(const std::string& line, size_t first, size_t width);

// A leading decimal integer like strtol: white space skipped, optional sign,
// none gives 0; saturates instead of overflowing. pos moves past what was
// read and stays where it was when there is no number.
long long LeadingNumber(const std::string& text, size_t& pos);

// The most characters a QL name may have, its directories included.
const size_t kMaxQlName = 36;

// The QL name for a host file given by its path relative to the working
// directory, written into the QL directory qlDir ("" at the root): every
// '/' and '.' becomes '_'.
std::string QlNameForHostFile(const std::string& qlDir, const std::string& relPath);

// A name part from a medium that must not become part of a host path: it
// would name the directory being written (also the empty part), its parent,
// or a place elsewhere.
bool LeavesHostDir(const std::string& part);

// Neither tool's command line has an end-of-options mark: a value that
// begins with '-' could be read as an option wherever it stands.
bool ReadsAsOption(const std::string& value);
// A relative host path (or device) that would read as an option, with "./"
// in front; any other path unchanged.
std::string NotAnOption(const std::string& path);
